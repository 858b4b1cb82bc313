// The open and save dialogs: what the host is asked, cancel, the default
// extension, names the file system accepts, and paths longer than the buffer.
#include "platform/core/commdlg.h"
#include "test_dialog_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace vorn::platform;
using namespace vorn::test;

namespace {

// Checks how GetOpenFileNameA and GetSaveFileNameA turn an OPENFILENAMEA into a request for the
// host, and the host's answer back into the caller's buffers, offsets and error codes. A test
// installs a scripted answer with answer() or cancel(), makes the call, then reads the record, the
// two buffers or the requests the host kept. A responder serves every call until another replaces
// it, and ofn keeps its contents between calls, so the steps of a test build on each other.
const char kFilter[] = "Fichier QVorn\0*.qv\0";

class FileDialogs : public ::testing::Test, public ScriptedTest {
protected:
    void SetUp() override
    {
        owner = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100,
                                nullptr, nullptr, nullptr, nullptr);
        // path and title have no initialiser. path also carries the suggested name into the call,
        // and the cancel test expects it to be empty afterwards.
        std::memset(&ofn, 0, sizeof ofn);
        std::memset(path, 0, sizeof path);
        std::memset(title, 0, sizeof title);
        ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400;
        ofn.hwndOwner = owner;
        ofn.lpstrFilter = kFilter;
        ofn.lpstrFile = path;
        ofn.nMaxFile = MAX_PATH;
        ofn.lpstrFileTitle = title;
        ofn.nMaxFileTitle = MAX_PATH;
    }
    void answer(const std::string& chosen)
    {
        // The name is captured by value because the responder runs later, when the argument may be
        // gone.
        host.setFileDialogResponder([chosen](const FileDialogRequest&) {
            return FileDialogAnswer{true, chosen};
        });
    }
    void cancel()
    {
        host.setFileDialogResponder([](const FileDialogRequest&) { return FileDialogAnswer{}; });
    }
    HWND owner = nullptr;
    OPENFILENAMEA ofn{};
    char path[MAX_PATH];
    char title[MAX_PATH];
};

TEST_F(FileDialogs, TheRequestCarriesFilterExtensionAndFlags)
{
    cancel();
    ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
    ofn.lpstrDefExt = ".qv";
    GetSaveFileNameA(&ofn);
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    ofn.lpstrDefExt = nullptr;
    GetOpenFileNameA(&ofn);
    ASSERT_EQ(host.fileDialogs().size(), 2u);
    const FileDialogRequest& save = host.fileDialogs()[0];
    EXPECT_TRUE(save.save);
    EXPECT_EQ(save.owner, owner);
    EXPECT_EQ(save.filterDescription, "Fichier QVorn");
    EXPECT_EQ(save.filterPattern, "*.qv");
    // Given as .qv: the request carries the extension without its point.
    EXPECT_EQ(save.defaultExtension, "qv");
    EXPECT_TRUE(save.overwritePrompt);
    EXPECT_FALSE(save.fileMustExist);
    const FileDialogRequest& open = host.fileDialogs()[1];
    EXPECT_FALSE(open.save);
    EXPECT_TRUE(open.fileMustExist);
    EXPECT_EQ(open.defaultExtension, "");
}

TEST_F(FileDialogs, EveryFilterTheTitleAndTheKindChosen)
{
    // Pairs of description and pattern, each string ended by a NUL; the literal's own terminator
    // adds the empty string that ends the list.
    static const char pictures[] = "Image PNG\0*.png\0Image SVG\0*.svg\0";
    ofn.lpstrFilter = pictures;
    ofn.nFilterIndex = 2;
    ofn.lpstrTitle = "Exporter l'image";
    host.setFileDialogResponder([](const FileDialogRequest& r) {
        FileDialogAnswer a{true, "/tmp/dessin"};
        // Answering 1 to the 2 asked for shows that the index was written back and not just left
        // alone.
        a.filterIndex = r.filterIndex == 2 ? 1 : 2;  // the other one
        return a;
    });
    ASSERT_TRUE(GetSaveFileNameA(&ofn));
    ASSERT_EQ(host.fileDialogs().size(), 1u);
    const FileDialogRequest& r = host.fileDialogs()[0];
    ASSERT_EQ(r.filters.size(), 2u);
    EXPECT_EQ(r.filters[0], (std::pair<std::string, std::string>{"Image PNG", "*.png"}));
    EXPECT_EQ(r.filters[1], (std::pair<std::string, std::string>{"Image SVG", "*.svg"}));
    EXPECT_EQ(r.filterDescription, "Image PNG") << "the first one, as before";
    EXPECT_EQ(r.filterIndex, 2);
    EXPECT_EQ(r.title, "Exporter l'image");
    EXPECT_EQ(ofn.nFilterIndex, 1u) << "the kind the user chose comes back";
    // A host that does not say leaves the index as it was.
    answer("/tmp/dessin");
    ASSERT_TRUE(GetSaveFileNameA(&ofn));
    EXPECT_EQ(ofn.nFilterIndex, 1u);
    // An index past the list starts with the first.
    ofn.nFilterIndex = 9;
    cancel();
    GetSaveFileNameA(&ofn);
    EXPECT_EQ(host.fileDialogs().back().filterIndex, 1);
}

TEST_F(FileDialogs, CancelIsFalseWithoutAnExtendedError)
{
    cancel();
    SetLastError(0);
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_STREQ(path, "");
}

TEST_F(FileDialogs, ChosenNamesGetTheDefaultExtensionWhenTheyHaveNone)
{
    struct Case {
        const char* chosen;
        const char* path;
        const char* title;
        WORD offset;
        WORD extension;
    };
    // Offsets count bytes from the start of the path. In /home/u/abc.qv the name starts at 8 and
    // the extension at 12, behind the point at 11. Each é of the last case takes two bytes in
    // UTF-8, hence 32 and not 29.
    const Case cases[] = {
        {"/home/u/abc", "/home/u/abc.qv", "abc.qv", 8, 12},
        {"/home/u/abc.qv", "/home/u/abc.qv", "abc.qv", 8, 12},
        {"/home/u/a.b/loop", "/home/u/a.b/loop.qv", "loop.qv", 12, 17},
        {"/home/u/mes lacets/carré été.qv", "/home/u/mes lacets/carré été.qv", "carré été.qv", 19,
         32},
    };
    ofn.lpstrDefExt = ".qv";
    for (const Case& c : cases) {
        answer(c.chosen);
        ASSERT_TRUE(GetSaveFileNameA(&ofn)) << c.chosen;
        EXPECT_STREQ(path, c.path);
        EXPECT_STREQ(title, c.title);
        EXPECT_EQ(ofn.nFileOffset, c.offset) << c.chosen;
        EXPECT_EQ(ofn.nFileExtension, c.extension) << c.chosen;
    }
    // Without a default extension the name stays as chosen.
    ofn.lpstrDefExt = nullptr;
    answer("/tmp/plain");
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_STREQ(path, "/tmp/plain");
    // With no extension the offset points at the terminating NUL, here 10.
    EXPECT_EQ(ofn.nFileExtension, std::strlen("/tmp/plain"));
}

TEST_F(FileDialogs, APathLongerThanTheBufferIsRefusedNotCut)
{
    const std::string longPath = "/tmp/" + std::string(300, 'x') + ".qv";
    answer(longPath);
    // A known filler, so that bytes the call leaves alone can be told from written ones.
    std::memset(path, 'z', sizeof path);
    SetLastError(0);
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // Nothing of the path was written; the first two bytes say the size needed.
    WORD need = 0;
    std::memcpy(&need, path, sizeof need);
    // 5 + 300 + 3 characters and the NUL: 309.
    EXPECT_EQ(need, longPath.size() + 1);
    EXPECT_EQ(std::string(path + 2, 10), std::string(10, 'z'));
    // A path that fits exactly, NUL included, is taken.
    const std::string exact = "/" + std::string(MAX_PATH - 2, 'y');
    // 259 characters and the NUL fill the 260 bytes of MAX_PATH; a default extension would push
    // the name over.
    answer(exact);
    ofn.lpstrDefExt = nullptr;
    EXPECT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(std::string(path), exact);
    // The title buffer is held to the same rule.
    ofn.nMaxFileTitle = 4;
    answer("/tmp/abcdef.qv");
    // The path fits its own buffer, but abcdef.qv needs 10 bytes with its NUL and the title may
    // have 4.
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
}

TEST_F(FileDialogs, BadRecordsFailBeforeAnyDialog)
{
    // An answer that would succeed: if a bad record reached the host, the request list would not
    // stay empty.
    answer("/tmp/x.qv");
    EXPECT_FALSE(GetOpenFileNameA(nullptr));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
    ofn.lStructSize = 12;
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
    // The size is valid again, so the null lpstrFile is what fails now.
    ofn.lStructSize = sizeof(OPENFILENAMEA);
    ofn.lpstrFile = nullptr;
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
    EXPECT_TRUE(host.fileDialogs().empty());
}

TEST(DefaultExtension, OnlyNamesWithoutAPointGetOne)
{
    EXPECT_EQ(withDefaultExtension("/a/b", "qv"), "/a/b.qv");
    // Only a point in the last part of the path counts, not one in a directory.
    EXPECT_EQ(withDefaultExtension("/a.d/b", "qv"), "/a.d/b.qv");
    EXPECT_EQ(withDefaultExtension("/a/b.txt", "qv"), "/a/b.txt");
    EXPECT_EQ(withDefaultExtension("/a/b", ""), "/a/b");
    // No file name follows the slash, so there is nothing to extend.
    EXPECT_EQ(withDefaultExtension("/a/", "qv"), "/a/");
}

}  // namespace
