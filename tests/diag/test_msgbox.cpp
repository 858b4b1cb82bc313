// The message-box builder: the text since Msg(), shown through MessageBoxA.
#include "diag/MsgBox.h"
#include "platform/core/host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks that text streamed into the shared _MsgBox instance reaches the platform's message box
// with its owner, caption and type, and that the host's answer comes back from Box. BoxHost
// replaces the real host: it stores each box as a ShownBox and returns a preset button. The
// fixture registers it before a test body runs, and a test starts its text with Msg().
struct ShownBox {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};

// A host that draws nothing and answers every box with `answer`, keeping a
// record of what was shown.
class BoxHost : public vorn::platform::Host {
public:
    void windowCreated(const vorn::platform::WindowState&) override {}
    void windowChanged(const vorn::platform::WindowState&, bool) override {}
    void windowDestroyed(HWND) override {}
    void invalidate(HWND) override {}
    std::unique_ptr<vorn::platform::Canvas> canvasFor(HWND) override { return nullptr; }
    void present(HWND) override {}
    SIZE measureText(std::string_view) override { return {0, 0}; }
    bool waitForInput(bool) override { return false; }
    int messageBox(HWND owner, const std::string& text, const std::string& caption,
                   UINT type) override
    {
        // Text and caption are copied, so the record stays valid after the caller's strings are
        // gone.
        shown.push_back({owner, text, caption, type});
        return answer;
    }
    vorn::platform::FileDialogAnswer fileDialog(const vorn::platform::FileDialogRequest&) override
    {
        return {};
    }
    void menuBarChanged(HWND) override {}
    POINT cursorPos() override { return {0, 0}; }

    std::vector<ShownBox> shown;
    // Tests change this between Box calls to play different buttons.
    int answer = IDOK;
};

class MsgBoxTest : public ::testing::Test {
protected:
    void SetUp() override { vorn::platform::setHost(&host_); }
    // host_ dies with the fixture, so the platform must drop its pointer first.
    void TearDown() override { vorn::platform::setHost(nullptr); }
    BoxHost host_;
};

}  // namespace

TEST_F(MsgBoxTest, TextThenCodeWithTheLiteralsBlank)
{
    _MsgBox::Instance().Msg() << "CreateWindow Faild " << static_cast<unsigned long>(1407);
    EXPECT_EQ(_MsgBox::Instance().Box(nullptr, "Erreur", MB_OK), IDOK);
    // Stops the test if nothing was shown, since indexing an empty vector below would be
    // undefined.
    ASSERT_EQ(host_.shown.size(), 1u);
    // The blank before 1407 comes from the literal; the builder adds none.
    EXPECT_EQ(host_.shown[0].text, "CreateWindow Faild 1407");
    EXPECT_EQ(host_.shown[0].caption, "Erreur");
    EXPECT_EQ(host_.shown[0].type, MB_OK);
    EXPECT_EQ(host_.shown[0].owner, nullptr);
}

TEST_F(MsgBoxTest, EachTextStartsWithMsg)
{
    _MsgBox::Instance().Msg() << "first";
    _MsgBox::Instance().Box(nullptr, "Error", MB_OK);
    _MsgBox::Instance().Msg() << "second " << static_cast<unsigned long>(4294967295ul);
    _MsgBox::Instance().Box(nullptr, "Error", MB_OK);
    ASSERT_EQ(host_.shown.size(), 2u);
    EXPECT_EQ(host_.shown[0].text, "first");
    // "first" is gone because the second Msg() began a new text. The largest 32-bit value prints
    // unsigned, not as -1.
    EXPECT_EQ(host_.shown[1].text, "second 4294967295");
}

TEST_F(MsgBoxTest, BoxKeepsTheTextAndReturnsTheButton)
{
    _MsgBox::Instance().Msg() << "Sauvegarder ?";
    host_.answer = IDNO;
    EXPECT_EQ(_MsgBox::Instance().Box(nullptr, "Question", MB_YESNOCANCEL), IDNO);
    host_.answer = IDCANCEL;
    // No Msg() came in between, so this box repeats the same text.
    EXPECT_EQ(_MsgBox::Instance().Box(nullptr, "Question", MB_YESNOCANCEL), IDCANCEL);
    ASSERT_EQ(host_.shown.size(), 2u);
    EXPECT_EQ(host_.shown[1].text, "Sauvegarder ?");
    EXPECT_EQ(host_.shown[1].type, MB_YESNOCANCEL);
}
