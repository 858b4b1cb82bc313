// Fichier → Exporter l'image… on the headless host: the same bytes as
// vorn-cli render for the same loop, unit and squares, in both kinds; the
// kind of a name without its ending; refusals that leave the old file.
#include "EditorFixture.h"

#include "app/Export.h"
#include "platform/core/filefaults.h"

#include <cstdlib>

namespace {

using apptest::Editor;
using vorn::platform::FileDialogAnswer;
using vorn::platform::FileDialogRequest;
namespace fs = std::filesystem;
namespace filefaults = vorn::platform::filefaults;

// Runs the image export of the editor through a scripted save dialog and compares what lands on
// disk with what vorn-cli writes for the same loop. Each test opens the 2 x 2 square loop,
// installs the dialog's reply, sends the export command and pumps messages before it looks at the
// folder. The reply must be installed before the command is sent. The refusal tests look at the
// files left in the folder, and the two failing ones also at the message box.
class Export : public Editor {
protected:
    void TearDown() override
    {
        // The fault settings live outside the fixture, so one left armed would reach the base
        // teardown and the next test.
        filefaults::reset();
        Editor::TearDown();
    }
    // The next save dialog answers `path`, with the filter `kind` (1 PNG,
    // 2 SVG, 0 the host does not say).
    void Answer(const fs::path& path, int kind = 0)
    {
        // The path and kind are captured by value because the reply is made later, when Answer has
        // already returned.
        host.setFileDialogResponder([this, path, kind](const FileDialogRequest& r) {
            requests.push_back(r);
            FileDialogAnswer a{true, path.string()};
            a.filterIndex = kind;
            return a;
        });
    }
    // vorn-cli render of the 2 x 2 square loop into `out`.
    static void Cli(const std::string& options, const fs::path& out)
    {
        // Both paths are quoted so that the shell keeps a folder name with blanks in one piece.
        const std::string command = std::string("\"") + VORN_BINARY_DIR +
                                    "/cli/vorn-cli\" render --lengths 2,2,-2,-2 " + options +
                                    " -o \"" + out.string() + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    std::vector<FileDialogRequest> requests;
};

TEST_F(Export, TheSameBytesAsVornCliRender)
{
    HWND doc = OpenSquareLoop();
    Lacet& loop = LoopOf(doc);
    struct Case {
        int unit;
        bool show, keep, next;
        const char* cli;
    };
    const Case cases[] = {
        {50, false, false, false, ""},
        {50, true, false, false, "--square 0"},
        // Kept square 0, then square 1 shown: green over blue.
        {50, true, true, true, "--square 1 --kept 0"},
        {7, true, true, false, "--square 0 --kept 0"},
        {1, true, false, true, "--square 1"},
        {133, false, false, false, ""},
    };
    // Counts files, not cases: the first case writes editeur0.png and editeur1.svg, the second
    // starts at editeur2.png, so no comparison can read an earlier file.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cli);
        loop.UnitX = c.unit;
        loop.UnitY = -c.unit;
        // One document serves all the cases, so the square state is put back here. The third case,
        // for example, leaves the lock on and another square current.
        loop.HideCarre = !c.show;
        loop.LockCarre = false;
        loop.CurrentCarre = 0;
        // The lock must come before the step to the next square: it keeps the square current at
        // that moment, so the third case ends as square 1 with square 0 kept.
        if (c.keep) {
            Key(VK_F6);
            ASSERT_TRUE(loop.LockCarre);
        }
        if (c.next) {
            Key(VK_F3);
        }
        for (const char* kind : {"png", "svg"}) {
            const fs::path editor = dir / ("editeur" + std::to_string(n) + "." + kind);
            const fs::path cli = dir / ("cli" + std::to_string(n) + "." + kind);
            // No filter index is given, so the name's own ending has to select the format.
            Answer(editor);
            Command(vorn::IDM_EXPORT);
            Pump();
            Cli(std::string(c.cli) + " --unit " + std::to_string(c.unit), cli);
            ASSERT_TRUE(fs::exists(editor)) << editor;
            EXPECT_EQ(ReadBytes(editor), ReadBytes(cli)) << kind << " at unit " << c.unit;
            ++n;
        }
    }
    EXPECT_TRUE(host.boxes().empty());
    EXPECT_EQ(Title(doc), "carre.qv") << "an export marks nothing";
    ASSERT_FALSE(requests.empty());
    const FileDialogRequest& r = requests.front();
    EXPECT_TRUE(r.save);
    EXPECT_EQ(r.title, "Exporter l'image");
    ASSERT_EQ(r.filters.size(), 2u);
    EXPECT_EQ(r.filters[0].second, "*.png");
    EXPECT_EQ(r.filters[1].second, "*.svg");
}

TEST_F(Export, ANameWithoutItsEndingTakesTheKindChosen)
{
    OpenSquareLoop();
    Answer(dir / "sans", 2);
    Command(vorn::IDM_EXPORT);
    Pump();
    ASSERT_TRUE(fs::exists(dir / "sans.svg"));
    const auto svg = ReadBytes(dir / "sans.svg");
    // The content must follow the chosen filter as well as the name.
    EXPECT_EQ(std::string(svg.begin(), svg.begin() + 5), "<?xml");
    Answer(dir / "autre", 1);
    Command(vorn::IDM_EXPORT);
    Pump();
    ASSERT_TRUE(fs::exists(dir / "autre.png"));
    // The second byte of the PNG signature is the letter P.
    EXPECT_EQ(ReadBytes(dir / "autre.png")[1], 'P');
}

TEST_F(Export, ACancelledDialogDoesNothing)
{
    OpenSquareLoop();
    host.setFileDialogResponder([](const FileDialogRequest&) { return FileDialogAnswer{}; });
    Command(vorn::IDM_EXPORT);
    Pump();
    EXPECT_TRUE(host.boxes().empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "only the loop file";
}

TEST_F(Export, AFailedWriteLeavesTheOldFile)
{
    OpenSquareLoop();
    const fs::path old = WriteLoop("ancien.png", {'o', 'l', 'd'});
    filefaults::reset();
    // Armed only once the loop and the old picture are on disk, so the first write to fail is one
    // made by the export.
    filefaults::failNth(filefaults::FileOp::Write, 1, ERROR_DISK_FULL);
    Answer(old);
    Command(vorn::IDM_EXPORT);
    Pump();
    EXPECT_EQ(ReadBytes(old), (std::vector<unsigned char>{'o', 'l', 'd'}));
    EXPECT_TRUE(BoxShown("Exporter l'image a échoué : " + old.string())) << BoxTexts().back();
    // Another name in the folder would be a partial or temporary file that the failed export did
    // not remove.
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name == "carre.qv" || name == "ancien.png") << "left behind: " << name;
    }
}

TEST_F(Export, APictureTooBigIsRefused)
{
    HWND doc = OpenSquareLoop();
    // The loop is 2 units wide but its picture spans 4, so the side is 4 x 5000 + 1 = 20001
    // pixels, above the limit of 8192.
    LoopOf(doc).UnitX = 5000;
    LoopOf(doc).UnitY = -5000;
    Answer(dir / "grand.png");
    Command(vorn::IDM_EXPORT);
    Pump();
    EXPECT_FALSE(fs::exists(dir / "grand.png"));
    EXPECT_TRUE(BoxShown("L'image ferait 20001 x 20001 pixels, plus de 8192 de côté"))
        << (host.boxes().empty() ? "" : BoxTexts().back());
}

}  // namespace
