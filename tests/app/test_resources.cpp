// The program's resources as the rest of the program relies on them: the
// popups that start-up picks by position, accelerators that fire menu
// commands, dialog controls by id, and icon images that are what they claim.
#include "platform/resources.h"
#include "resources/IconImages.h"
#include "resources/Resources.h"

#include <gtest/gtest.h>

#include <set>

using namespace vorn::platform;

namespace {

class Resources : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearResources();
        vorn::RegisterResources();
    }
    void TearDown() override { clearResources(); }
};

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

TEST_F(Resources, LoadedByTheNamesTheProgramUses)
{
    EXPECT_NE(findMenu("MenuFrame"), nullptr);
    EXPECT_NE(findMenu("MenuFrameChild"), nullptr);
    EXPECT_NE(findAccelerators("MenuAccelerators"), nullptr);
    EXPECT_NE(findDialog(MAKEINTRESOURCEA(700)), nullptr);
    EXPECT_NE(findDialog(MAKEINTRESOURCEA(800)), nullptr);
}

TEST_F(Resources, StartUpFindsTheWindowAndSquarePopupsByPosition)
{
    const MenuTemplate* child = findMenu("MenuFrameChild");
    ASSERT_NE(child, nullptr);
    // Popups 0 to 4 at their places; the later ones after them.
    const std::vector<std::string> popups = {"Fichier", "Lignes",  "Carré", "Fe&nêtres",
                                             "Options", "Édition", "Aide"};
    ASSERT_EQ(child->items.size(), popups.size());
    for (std::size_t i = 0; i < popups.size(); ++i) {
        EXPECT_EQ(child->items[i].kind, MenuItemTemplate::Kind::Popup) << i;
        EXPECT_EQ(child->items[i].text, popups[i]) << i;
    }
    // The square items are rewritten by position 0, 2, 3 around a separator,
    // and the missing corners' item after them, at 4.
    const auto& carre = child->items[2].children;
    ASSERT_EQ(carre.size(), 5u);
    EXPECT_EQ(carre[0].id, 121u);
    EXPECT_EQ(carre[1].kind, MenuItemTemplate::Kind::Separator);
    EXPECT_EQ(carre[2].id, 122u);
    EXPECT_EQ(carre[3].id, 123u);
    EXPECT_EQ(carre[4].id, 124u);
    EXPECT_EQ(carre[4].kind, MenuItemTemplate::Kind::Item);
    EXPECT_EQ(carre[4].text, "Coins manquants");
    for (const auto& popup : child->items) {
        for (const auto& item : popup.children) {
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
    ASSERT_GE(options.size(), 3u);
    const std::pair<UINT, const char*> expected[] = {
        {141, "Unitées"}, {142, "Lacet Aleatoire"}, {143, "Lacet Aleatoire valide"}};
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
    auto b = child->items[0].children;
    // The document's has the picture export after "Enregistrer Sous".
    ASSERT_EQ(b.size(), a.size() + 1);
    EXPECT_EQ(b[3].id, 104u);
    EXPECT_EQ(b[4].id, 105u);
    EXPECT_EQ(b[4].text, "Exporter l'image…");
    b.erase(b.begin() + 4);
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].kind, b[i].kind) << i;
        EXPECT_EQ(a[i].id, b[i].id) << i;
        EXPECT_EQ(a[i].text, b[i].text) << i;
    }
}

TEST_F(Resources, EveryAcceleratorFiresACommandOfTheDocumentMenuBar)
{
    const auto* keys = findAccelerators("MenuAccelerators");
    ASSERT_NE(keys, nullptr);
    const auto ids = CommandIds(findMenu("MenuFrameChild")->items);
    std::set<std::pair<BYTE, WORD>> seen;
    for (const ACCEL& a : *keys) {
        EXPECT_TRUE(a.fVirt & FVIRTKEY);
        EXPECT_TRUE(ids.count(a.cmd)) << a.cmd;
        EXPECT_TRUE(seen.insert({a.fVirt, a.key}).second) << "key bound twice: " << a.key;
    }
}

TEST_F(Resources, DialogControlsCarryTheIdsTheProceduresRead)
{
    for (unsigned id : {700u, 800u}) {
        const DialogTemplate* d = findDialog(MAKEINTRESOURCEA(id));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->exStyle, WS_EX_TOOLWINDOW);
        EXPECT_EQ(d->style & (WS_POPUP | WS_CAPTION | WS_SYSMENU),
                  WS_POPUP | WS_CAPTION | WS_SYSMENU);
        const DialogControlTemplate* edit = nullptr;
        const DialogControlTemplate* ok = nullptr;
        for (const auto& c : d->controls) {
            if (c.id == 1) {
                edit = &c;
            }
            if (c.id == 4) {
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
    if (png.size() < 33 || !std::equal(sig, sig + 8, png.begin()) ||
        std::string(png.begin() + 12, png.begin() + 16) != "IHDR") {
        return {-1, -1};
    }
    auto be32 = [&](std::size_t at) {
        return int(png[at]) << 24 | int(png[at + 1]) << 16 | int(png[at + 2]) << 8 |
               int(png[at + 3]);
    };
    *colourType = png[25];
    return {be32(16), be32(20)};
}

struct IconCase {
    unsigned group;
    std::vector<int> sizes;
};

TEST_F(Resources, IconGroupsHoldPngsOfTheSizesTheyDeclare)
{
    const IconCase cases[] = {
        {1, {16, 20, 24, 32, 40, 48, 64, 128}},
        {2, {16, 24, 32, 48, 64, 256}},
        {3, {16, 24, 32, 48, 64, 256}},
    };
    for (const auto& c : cases) {
        const IconGroup* g = findIconGroup(c.group);
        ASSERT_NE(g, nullptr) << c.group;
        ASSERT_EQ(g->images.size(), c.sizes.size()) << c.group;
        for (std::size_t i = 0; i < c.sizes.size(); ++i) {
            const IconImage& im = g->images[i];
            int colourType = -1;
            const auto [w, h] = PngSize(im.png, &colourType);
            EXPECT_EQ(w, c.sizes[i]) << "group " << c.group;
            EXPECT_EQ(h, c.sizes[i]) << "group " << c.group;
            EXPECT_EQ(im.width, w);
            EXPECT_EQ(colourType, 6) << "32-bit colour with alpha";
        }
    }
    // The variant is a different drawing, not a copy of the document icon.
    EXPECT_NE(findIconGroup(2)->images[0].png, findIconGroup(3)->images[0].png);
}

}  // namespace
