// The resource registry: names without regard to case, numeric ids, "#id"
// names, replacement on a second registration.
#include "platform/resources.h"

#include <gtest/gtest.h>

using namespace vorn::platform;

namespace {

// Registers templates and icon groups and looks them up again by name or number. The registry is
// shared between tests, so the fixture empties it before and after each one; otherwise an entry
// left by one test could answer a lookup in the next.
class ResourceRegistry : public ::testing::Test {
protected:
    void SetUp() override { clearResources(); }
    void TearDown() override { clearResources(); }
};

// The id sits two levels down, at items[0].children[0], which is the path the tests read.
MenuTemplate oneItemMenu(UINT id)
{
    MenuTemplate m;
    m.items.push_back(MenuItemTemplate::popup("File", {MenuItemTemplate::item(id, "New")}));
    return m;
}

TEST_F(ResourceRegistry, NamesMatchWithoutRegardToCase)
{
    registerMenu("MENUFRAME", oneItemMenu(101));
    for (const char* asked : {"MENUFRAME", "MenuFrame", "menuframe"}) {
        const MenuTemplate* m = findMenu(asked);
        ASSERT_NE(m, nullptr) << asked;
        EXPECT_EQ(m->items.at(0).children.at(0).id, 101u);
    }
    EXPECT_EQ(findMenu("MenuFrameChild"), nullptr);
    EXPECT_EQ(findMenu(static_cast<LPCSTR>(nullptr)), nullptr);
    EXPECT_EQ(findMenu(""), nullptr);
}

TEST_F(ResourceRegistry, NumericIdsAndHashNames)
{
    DialogTemplate d;
    d.caption = "Units";
    registerDialog(700, d);
    ASSERT_NE(findDialog(MAKEINTRESOURCEA(700)), nullptr);
    EXPECT_EQ(findDialog(MAKEINTRESOURCEA(700))->caption, "Units");
    // The digits after the hash are read as a number, so this finds the entry registered as 700.
    // One stray letter, as in #70x below, makes it no match.
    EXPECT_NE(findDialog("#700"), nullptr);
    EXPECT_EQ(findDialog(MAKEINTRESOURCEA(800)), nullptr);
    // A name that only looks like a number is a name.
    EXPECT_EQ(findDialog("700"), nullptr);
    EXPECT_EQ(findDialog("#70x"), nullptr);
}

TEST_F(ResourceRegistry, KindsAreSeparate)
{
    registerAccelerators("Keys", {{FVIRTKEY | FCONTROL, 'N', 101}});
    EXPECT_EQ(findMenu("Keys"), nullptr);
    const auto* a = findAccelerators("KEYS");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->size(), 1u);
    EXPECT_EQ((*a)[0].cmd, 101);
}

TEST_F(ResourceRegistry, SecondRegistrationReplacesTheFirst)
{
    // M and m are one key, so the lookup by the first spelling gives id 2, not 1.
    registerMenu("M", oneItemMenu(1));
    registerMenu("m", oneItemMenu(2));
    ASSERT_NE(findMenu("M"), nullptr);
    EXPECT_EQ(findMenu("M")->items[0].children[0].id, 2u);
}

TEST_F(ResourceRegistry, IconGroupsByNumber)
{
    IconGroup g;
    // One image carries bytes and the other only a path; the path must still be at index 1 after
    // the lookup.
    g.images.push_back({16, 16, 32, {0x89, 'P', 'N', 'G'}, ""});
    g.images.push_back({32, 32, 32, {}, "icons/frame32.png"});
    registerIconGroup(1, g);
    const IconGroup* found = findIconGroup(MAKEINTRESOURCEA(1));
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(found->images.size(), 2u);
    EXPECT_EQ(found->images[1].path, "icons/frame32.png");
    EXPECT_EQ(findIconGroup(2), nullptr);
}

}  // namespace
