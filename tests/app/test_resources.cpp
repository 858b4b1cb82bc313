// The program's resources as the rest of the program relies on them: the
// popups that start-up picks by position, accelerators that fire menu
// commands, dialog controls by id, and icon images that are what they claim.
#include "app/Progression.h"
#include "platform/resources.h"
#include "resources/IconImages.h"
#include "resources/Resources.h"

#include <gtest/gtest.h>

#include <set>

using namespace vorn::platform;

namespace {

// Empties and refills the resource registry around each test, then reads it back through the find
// functions. Menus and accelerators are looked up by name, dialogs and icon groups by number, and
// the results are compared with literal values written in the tests. Most of these values depend
// on position, so moving an item in a template fails a test just as removing one does. Pointers
// returned by a lookup are checked for null with ASSERT in most places before they are followed,
// which ends that test instead of crashing the run.
class Resources : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registering into an emptied registry means that what a lookup finds came from this
        // RegisterResources call, not from code that ran earlier in the process.
        clearResources();
        vorn::RegisterResources();
    }
    void TearDown() override { clearResources(); }
};

// Walks the menu tree depth first and merges the ids of each level into one set. Only plain items
// give an id: separators are passed over, and a popup counts only through its children. An id that
// occurs twice is kept once, and an empty list gives an empty set, which ends the recursion.
std::set<UINT> CommandIds(const std::vector<MenuItemTemplate>& items)
{
    std::set<UINT> ids;
    for (const auto& item : items) {
        if (item.kind == MenuItemTemplate::Kind::Item) {
            ids.insert(item.id);
        }
        auto sub = CommandIds(item.children);
        ids.insert(sub.begin(), sub.end());
    }
    return ids;
}

// Every other test names the ids; this one holds the numbers that the
// menus, accelerators, dialogs and icons are known by outside the program.
TEST_F(Resources, TheIdsKeepTheirNumbers)
{
    // Both numbers are long long so that the comparison has one type whatever type each constant
    // was declared with. The name is there for the failure message.
    struct Id {
        long long value;
        long long number;
        const char* name;
    };
    // Numbers may repeat between kinds: 1 is both IDC_NUMBER and IDI_FRAME, and 2 is both
    // IDI_DOCUMENT and IDC_PROGRESSCOUNT. Each row is compared alone, so the table does not ask
    // for unique values.
    const Id ids[] = {
        {vorn::IDM_NEW, 101, "IDM_NEW"},
        {vorn::IDM_OPEN, 102, "IDM_OPEN"},
        {vorn::IDM_SAVE, 103, "IDM_SAVE"},
        {vorn::IDM_SAVEAS, 104, "IDM_SAVEAS"},
        {vorn::IDM_EXPORT, 105, "IDM_EXPORT"},
        {vorn::IDM_QUIT, 109, "IDM_QUIT"},
        {vorn::IDM_ADDLIGNE, 111, "IDM_ADDLIGNE"},
        {vorn::IDM_DELLIGNE, 112, "IDM_DELLIGNE"},
        {vorn::IDM_NOTHING, 113, "IDM_NOTHING"},
        {vorn::IDM_HIDELIGNES, 114, "IDM_HIDELIGNES"},
        {vorn::IDM_SHOWCARRE, 121, "IDM_SHOWCARRE"},
        {vorn::IDM_NEXTCARRE, 122, "IDM_NEXTCARRE"},
        {vorn::IDM_LOCKCARRE, 123, "IDM_LOCKCARRE"},
        {vorn::IDM_CORNERS, 124, "IDM_CORNERS"},
        {vorn::IDM_CASCADE, 131, "IDM_CASCADE"},
        {vorn::IDM_TILEHORZ, 132, "IDM_TILEHORZ"},
        {vorn::IDM_TILEVERT, 133, "IDM_TILEVERT"},
        {vorn::IDM_ARRANGE, 134, "IDM_ARRANGE"},
        {vorn::IDM_UNITS, 141, "IDM_UNITS"},
        {vorn::IDM_RANDOM, 142, "IDM_RANDOM"},
        {vorn::IDM_RANDOMVALID, 143, "IDM_RANDOMVALID"},
        {vorn::IDM_FIT, 144, "IDM_FIT"},
        {vorn::IDM_UNDO, 151, "IDM_UNDO"},
        {vorn::IDM_REDO, 152, "IDM_REDO"},
        {vorn::IDM_SHORTCUTS, 161, "IDM_SHORTCUTS"},
        {vorn::IDM_ABOUT, 162, "IDM_ABOUT"},
        {vorn::IDM_FIRSTCHILD, 200, "IDM_FIRSTCHILD"},
        {vorn::IDD_UNITS, 700, "IDD_UNITS"},
        {vorn::IDD_RANDOM, 800, "IDD_RANDOM"},
        {vorn::IDC_STATICUNITS, 0, "IDC_STATICUNITS"},
        {vorn::IDC_NUMBER, 1, "IDC_NUMBER"},
        {vorn::IDC_OKBUTTON, 4, "IDC_OKBUTTON"},
        {vorn::IDI_FRAME, 1, "IDI_FRAME"},
        {vorn::IDI_DOCUMENT, 2, "IDI_DOCUMENT"},
        {vorn::IDI_VARIANT, 3, "IDI_VARIANT"},
        // The progress window's count line.
        {vorn::IDC_PROGRESSCOUNT, 2, "IDC_PROGRESSCOUNT"},
    };
    for (const Id& id : ids) {
        EXPECT_EQ(id.value, id.number) << id.name;
    }
}

TEST_F(Resources, LoadedByTheNamesTheProgramUses)
{
    EXPECT_NE(findMenu("MenuFrame"), nullptr);
    EXPECT_NE(findMenu("MenuFrameChild"), nullptr);
    EXPECT_NE(findAccelerators("MenuAccelerators"), nullptr);
    // MAKEINTRESOURCEA carries the number inside a string pointer, so the dialogs are found by id
    // through a parameter that otherwise takes a name.
    EXPECT_NE(findDialog(MAKEINTRESOURCEA(vorn::IDD_UNITS)), nullptr);
    EXPECT_NE(findDialog(MAKEINTRESOURCEA(vorn::IDD_RANDOM)), nullptr);
}

TEST_F(Resources, StartUpFindsTheWindowAndSquarePopupsByPosition)
{
    const MenuTemplate* child = findMenu("MenuFrameChild");
    ASSERT_NE(child, nullptr);
    // Popups 0 to 4 at their places; the later ones after them.
    const std::vector<std::string> popups = {"Fichier", "Lignes",  "Carré", "Fe&nêtres",
                                             "Options", "Édition", "Aide"};
    // The count must match exactly, which also keeps the index below in range. A popup added to
    // the bar needs a new entry in the list above.
    ASSERT_EQ(child->items.size(), popups.size());
    for (std::size_t i = 0; i < popups.size(); ++i) {
        EXPECT_EQ(child->items[i].kind, MenuItemTemplate::Kind::Popup) << i;
        // Texts are compared byte for byte, including the & that marks the mnemonic letter.
        EXPECT_EQ(child->items[i].text, popups[i]) << i;
    }
    // The square items are rewritten by position 0, 2, 3 around a separator,
    // and the missing corners' item after them, at 4.
    const auto& carre = child->items[2].children;
    ASSERT_EQ(carre.size(), 5u);
    EXPECT_EQ(carre[0].id, vorn::IDM_SHOWCARRE);
    // The separator takes up position 1, which is why the commands on either side of it are at 0
    // and 2.
    EXPECT_EQ(carre[1].kind, MenuItemTemplate::Kind::Separator);
    EXPECT_EQ(carre[2].id, vorn::IDM_NEXTCARRE);
    EXPECT_EQ(carre[3].id, vorn::IDM_LOCKCARRE);
    EXPECT_EQ(carre[4].id, vorn::IDM_CORNERS);
    EXPECT_EQ(carre[4].kind, MenuItemTemplate::Kind::Item);
    EXPECT_EQ(carre[4].text, "Coins manquants");
    for (const auto& popup : child->items) {
        for (const auto& item : popup.children) {
            // State 0 means enabled and unchecked, so the templates start without a greyed or
            // ticked item. Only the direct children of each popup are looked at.
            EXPECT_EQ(item.state, 0u) << item.text;
        }
    }
}

TEST_F(Resources, TheOptionsPopupOffersTheUnitsAndBothRandomLoops)
{
    const MenuTemplate* child = findMenu("MenuFrameChild");
    ASSERT_NE(child, nullptr);
    ASSERT_GT(child->items.size(), 4u);
    EXPECT_EQ(child->items[4].text, "Options");
    const auto& options = child->items[4].children;
    // At least three, not exactly three: items may follow the expected ones without failing this
    // test, but none may be put before them.
    ASSERT_GE(options.size(), 3u);
    const std::pair<UINT, const char*> expected[] = {
        {vorn::IDM_UNITS, "Unitées"},
        {vorn::IDM_RANDOM, "Lacet Aleatoire"},
        {vorn::IDM_RANDOMVALID, "Lacet Aleatoire valide"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(options[i].id, expected[i].first) << i;
        EXPECT_EQ(options[i].text, expected[i].second) << i;
    }
}

TEST_F(Resources, BothMenuBarsShareTheFilePopupButForThePictureExport)
{
    const MenuTemplate* frame = findMenu("MenuFrame");
    const MenuTemplate* child = findMenu("MenuFrameChild");
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(frame->items.size(), 1u);
    const auto& a = frame->items[0].children;
    // A copy, unlike the reference above, because one entry is erased from it below and the
    // registered template must stay as it is.
    auto b = child->items[0].children;
    // The document's has the picture export after "Enregistrer Sous".
    ASSERT_EQ(b.size(), a.size() + 1);
    EXPECT_EQ(b[3].id, vorn::IDM_SAVEAS);
    EXPECT_EQ(b[4].id, vorn::IDM_EXPORT);
    EXPECT_EQ(b[4].text, "Exporter l'image…");
    // With entry 4 gone, the old entry 5 moves to 4, and both lists can be compared index by
    // index.
    b.erase(b.begin() + 4);
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].kind, b[i].kind) << i;
        EXPECT_EQ(a[i].id, b[i].id) << i;
        EXPECT_EQ(a[i].text, b[i].text) << i;
    }
}

// The check runs one way only: a key must lead to a command in the menu, but a menu command
// without a key is accepted.
TEST_F(Resources, EveryAcceleratorFiresACommandOfTheDocumentMenuBar)
{
    const auto* keys = findAccelerators("MenuAccelerators");
    ASSERT_NE(keys, nullptr);
    const auto ids = CommandIds(findMenu("MenuFrameChild")->items);
    // The flags are part of the pair, so the same key with Ctrl and with Ctrl + Shift counts as
    // two bindings. The insertion reports false only when both flags and key were seen before.
    std::set<std::pair<BYTE, WORD>> seen;
    for (const ACCEL& a : *keys) {
        EXPECT_TRUE(a.fVirt & FVIRTKEY);
        EXPECT_TRUE(ids.count(a.cmd)) << a.cmd;
        EXPECT_TRUE(seen.insert({a.fVirt, a.key}).second) << "key bound twice: " << a.key;
    }
}

TEST_F(Resources, DialogControlsCarryTheIdsTheProceduresRead)
{
    // Both dialogs use the same ids for the number field and the OK button, so one body checks
    // them both.
    for (unsigned id : {vorn::IDD_UNITS, vorn::IDD_RANDOM}) {
        const DialogTemplate* d = findDialog(MAKEINTRESOURCEA(id));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->exStyle, WS_EX_TOOLWINDOW);
        // Masked, so further style bits are allowed, while the extended style above must match
        // exactly.
        EXPECT_EQ(d->style & (WS_POPUP | WS_CAPTION | WS_SYSMENU),
                  WS_POPUP | WS_CAPTION | WS_SYSMENU);
        // These point into the template's own list rather than at copies, because the last check
        // of the loop compares addresses to find the edit field's place.
        const DialogControlTemplate* edit = nullptr;
        const DialogControlTemplate* ok = nullptr;
        for (const auto& c : d->controls) {
            if (c.id == vorn::IDC_NUMBER) {
                edit = &c;
            }
            if (c.id == vorn::IDC_OKBUTTON) {
                ok = &c;
            }
        }
        ASSERT_NE(edit, nullptr) << id;
        ASSERT_NE(ok, nullptr) << id;
        EXPECT_EQ(edit->className, "EDIT");
        EXPECT_TRUE(edit->style & ES_NUMBER);
        EXPECT_EQ(ok->className, "BUTTON");
        EXPECT_EQ(ok->style & BS_DEFPUSHBUTTON, 0u) << "Enter must not close the dialog";
        // The edit field comes first in the tab order, so it gets the focus.
        EXPECT_EQ(&d->controls[d->controls.size() - 2], edit) << id;
    }
}

// Width and height from a PNG's IHDR chunk, or {-1, -1}.
std::pair<int, int> PngSize(const std::vector<std::uint8_t>& png, int* colourType)
{
    static const std::uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 33 bytes are the 8-byte signature plus a whole IHDR chunk: 4 for length, 4 for type, 13 of
    // data and 4 of checksum. The size is tested first, so the later reads stay inside the data.
    if (png.size() < 33 || !std::equal(sig, sig + 8, png.begin()) ||
        std::string(png.begin() + 12, png.begin() + 16) != "IHDR") {
        // colourType is not written on this path, so the caller keeps its own starting value.
        return {-1, -1};
    }
    // PNG stores integers with the highest byte first: the bytes 0, 0, 1, 0 give 1 << 8, which is
    // 256.
    auto be32 = [&](std::size_t at) {
        return int(png[at]) << 24 | int(png[at + 1]) << 16 | int(png[at + 2]) << 8 |
               int(png[at + 3]);
    };
    *colourType = png[25];
    // The chunk's data starts at 8 + 4 + 4 = 16 with the width. The height follows at 20, the bit
    // depth at 24 and the colour type at 25.
    return {be32(16), be32(20)};
}

// The sizes are listed in the order of the group's images, since the two are matched by index.
struct IconCase {
    unsigned group;
    std::vector<int> sizes;
};

TEST_F(Resources, IconGroupsHoldPngsOfTheSizesTheyDeclare)
{
    const IconCase cases[] = {
        {vorn::IDI_FRAME, {16, 20, 24, 32, 40, 48, 64, 128}},
        {vorn::IDI_DOCUMENT, {16, 24, 32, 48, 64, 256}},
        {vorn::IDI_VARIANT, {16, 24, 32, 48, 64, 256}},
    };
    for (const auto& c : cases) {
        const IconGroup* g = findIconGroup(c.group);
        ASSERT_NE(g, nullptr) << c.group;
        ASSERT_EQ(g->images.size(), c.sizes.size()) << c.group;
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            const IconImage& im = g->images[i];
            // Stays -1 if the data is not a PNG, so the colour check fails as well as the sizes.
            int colourType = -1;
            const auto [w, h] = PngSize(im.png, &colourType);
            // Width and height are held against the same number, so each image must be square.
            EXPECT_EQ(w, c.sizes[i]) << "group " << c.group;
            EXPECT_EQ(h, c.sizes[i]) << "group " << c.group;
            // The width that the group declares must agree with the one decoded from the image
            // data.
            EXPECT_EQ(im.width, w);
            EXPECT_EQ(colourType, 6) << "32-bit colour with alpha";
        }
    }
    // The variant is a different drawing, not a copy of the document icon.
    EXPECT_NE(findIconGroup(vorn::IDI_DOCUMENT)->images[0].png,
              findIconGroup(vorn::IDI_VARIANT)->images[0].png);
}

}  // namespace
