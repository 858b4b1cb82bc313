// The "Aide" menu: the box of every key and mouse action, from the one table
// that the README's table of keys is made of, and the box about the program.
#include "EditorFixture.h"

#include "app/Shortcuts.h"
#include "platform/core/menu.h"

#include <fstream>
#include <sstream>

namespace {

using apptest::Editor;

// The README's table of the editor's keys: the lines from "| to | do |" to
// the first one that is not a row.
std::string ReadmeKeyTable()
{
    std::ifstream in(std::string(VORN_SOURCE_DIR) + "/README.md");
    std::string line;
    std::string table;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == "| to | do |") {
            inside = true;
        }
        if (inside) {
            if (line.empty() || line[0] != '|') {
                break;
            }
            table += line + "\n";
        }
    }
    return table;
}

TEST(Shortcuts, TheReadmesTableIsTheEnglishHalfOfTheEditorsTable)
{
    const std::string readme = ReadmeKeyTable();
    ASSERT_FALSE(readme.empty()) << "README.md has no \"| to | do |\" table";
    EXPECT_EQ(readme, vorn::ShortcutsMarkdown())
        << "put this table in README.md (app/Shortcuts.cpp holds both):\n"
        << vorn::ShortcutsMarkdown();
}

TEST(Shortcuts, EveryAcceleratorIsInTheTable)
{
    // Each key of the accelerator table, as the box writes it.
    const char* keys[] = {"Ctrl+N", "Ctrl+O", "Ctrl+S", "Ctrl+Maj+S", "F2",        "A", "F4",
                          "D",      "C",      "F5",     "V",          "F3",        "S", "F6",
                          "B",      "F7",     "Ctrl+Z", "Ctrl+Y",     "Ctrl+Maj+Z"};
    const std::string text = vorn::ShortcutsText();
    for (const char* k : keys) {
        EXPECT_NE(text.find(k), std::string::npos) << k;
    }
    for (const vorn::Shortcut& s : vorn::Shortcuts()) {
        EXPECT_EQ(std::string(s.to).find('|'), std::string::npos) << "breaks the table: " << s.to;
        EXPECT_EQ(std::string(s.how).find('|'), std::string::npos) << "breaks the table: " << s.how;
        EXPECT_EQ(std::string(s.action).find('\n'), std::string::npos) << s.action;
    }
}

class Help : public Editor {};

TEST_F(Help, TheBoxesOfTheAideMenu)
{
    New();
    EXPECT_TRUE(vorn::platform::hostMenuItemChosen(hdFrame, vorn::IDM_SHORTCUTS));
    Pump();
    ASSERT_EQ(host.boxes().size(), 1u);
    EXPECT_EQ(host.boxes()[0].caption, "Raccourcis clavier");
    EXPECT_EQ(host.boxes()[0].text, vorn::ShortcutsText());
    EXPECT_NE(host.boxes()[0].text.find("F7 : ajuster le lacet à la fenêtre"), std::string::npos);
    EXPECT_TRUE(vorn::platform::hostMenuItemChosen(hdFrame, vorn::IDM_ABOUT));
    Pump();
    ASSERT_EQ(host.boxes().size(), 2u);
    EXPECT_EQ(host.boxes()[1].caption, "À propos de Vorn");
    EXPECT_EQ(host.boxes()[1].text.rfind(std::string("Vorn ") + VORN_VERSION_TESTED, 0), 0u)
        << host.boxes()[1].text;
    EXPECT_NE(host.boxes()[1].text.find("carré"), std::string::npos);
}

}  // namespace
