// Message boxes and file dialogs on the Qt host: French buttons and the
// answers they give, and file names handed back as the file system's bytes.
#include "tests/platform_qt/QtTestSupport.h"

#include <ostream>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <cstring>

namespace vorn::platform::qt::testing {
namespace {

// One row of the message box table. `type` holds the flags given to MessageBoxA, `click` the label
// of the button to press, `buttons` the whole expected set joined by '|', and `expected` the id
// the call must return. Both strings are read as UTF-8.
struct BoxCase {
    UINT type;
    const char* click;
    const char* buttons;
    int expected;
};
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BoxCase; a failing row is then named by its flags and button.
void PrintTo(const BoxCase& c, std::ostream* os)
{
    *os << "type " << c.type << " click " << c.click;
}

// Only the parameter interface is mixed in, because QtHostTest already brings the googletest base
// class; TestWithParam would add a second one.
class QtBoxTest : public QtHostTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(QtBoxTest, FrenchButtonsGiveTheirAnswers)
{
    const BoxCase& c = GetParam();
    HWND owner = makeTopLevel(DefWindowProcA, 200, 100);
    // Has to exist before MessageBoxA, which does not return until the box has been answered.
    BoxAnswerer answerer(QString::fromUtf8(c.click));
    const int result = MessageBoxA(owner, "Sauver les modifications ?", "Vorn", c.type);
    EXPECT_EQ(result, c.expected);
    // Fatal on purpose: the front() calls below need an entry to read.
    ASSERT_EQ(answerer.buttons().size(), 1);
    // The order on screen is the style's; the set of buttons is the box type's.
    QStringList shown = answerer.buttons().front().split(QLatin1Char('|'));
    QStringList wanted = QString::fromUtf8(c.buttons).split(QLatin1Char('|'));
    // Sorting both sides drops the order but keeps the count: "Oui|Non|Annuler" becomes Annuler,
    // Non, Oui, and an extra or doubled button still makes the lists differ.
    shown.sort();
    wanted.sort();
    EXPECT_EQ(shown, wanted);
    EXPECT_EQ(answerer.texts().front(), QStringLiteral("Sauver les modifications ?"));
}

// The three-button box is answered in each of its three ways. Rows that add an icon flag expect
// the same buttons as the type has without it.
INSTANTIATE_TEST_SUITE_P(
    Boxes, QtBoxTest,
    ::testing::Values(BoxCase{MB_OK, "OK", "OK", IDOK},
                      BoxCase{MB_OK | MB_ICONERROR, "OK", "OK", IDOK},
                      BoxCase{MB_YESNOCANCEL | MB_ICONWARNING, "Oui", "Oui|Non|Annuler", IDYES},
                      BoxCase{MB_YESNOCANCEL | MB_ICONWARNING, "Non", "Oui|Non|Annuler", IDNO},
                      BoxCase{MB_YESNOCANCEL, "Annuler", "Oui|Non|Annuler", IDCANCEL},
                      BoxCase{MB_YESNO | MB_ICONQUESTION, "Non", "Oui|Non", IDNO},
                      BoxCase{MB_OKCANCEL, "Annuler", "OK|Annuler", IDCANCEL}));

class QtFileDialogTest : public QtHostTest {
protected:
    // Runs the dialog with a user who picks `name` in `folder` (or cancels
    // when `name` is empty); returns the call's result.
    BOOL run(bool save, const QString& folder, const QString& name, char* path, DWORD size,
             QString* filterSeen = nullptr)
    {
        OPENFILENAMEA ofn{};
        ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400;
        // Pairs of label and pattern, each ended by a NUL, with an empty string closing the list.
        ofn.lpstrFilter = "Fichier QVorn\0*.qv\0\0";
        // The caller's buffer is both input and output: its content is the initial name, so the
        // tests pass it zeroed.
        ofn.lpstrFile = path;
        ofn.nMaxFile = size;
        ofn.Flags = save
                        ? (OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT)
                        : (OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY);
        // Given without the dot, and only when saving: "abc" is to come back as "abc.qv".
        ofn.lpstrDefExt = save ? "qv" : nullptr;
        // Set up before the blocking call below. The lambdas capture by reference, which holds
        // because `user` and all they refer to outlive that call. The first returns false as long
        // as no file dialog is visible and true once it has answered one; the second rejects a
        // dialog that is still up.
        UserScript user({[&] {
                            auto* dlg = visibleTopLevel<QFileDialog>();
                            if (dlg == nullptr) {
                                return false;
                            }
                            if (filterSeen != nullptr) {
                                *filterSeen = dlg->nameFilters().join(QLatin1Char(';'));
                            }
                            if (name.isEmpty()) {
                                dlg->reject();
                            } else {
                                dlg->setDirectory(folder);
                                dlg->selectFile(QDir(folder).filePath(name));
                                // QFileDialog declares accept() protected while QDialog has it
                                // public; the cast gets past that, and the virtual call still runs
                                // QFileDialog's own version.
                                static_cast<QDialog*>(dlg)->accept();  // the Open or Save button
                            }
                            return true;
                        }},
                        [] {
                            if (auto* dlg = visibleTopLevel<QFileDialog>()) {
                                dlg->reject();
                            }
                        });
        return save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
    }
};

TEST_F(QtFileDialogTest, ThePictureKindsEachWithItsEnding)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    char path[MAX_PATH] = {};
    OPENFILENAMEA ofn{};
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400;
    ofn.lpstrFilter = "Image PNG\0*.png\0Image SVG\0*.svg\0";
    // Counts from 1, so this starts on the PNG pair; after the call the same field holds the
    // user's choice, 2 for SVG.
    ofn.nFilterIndex = 1;
    ofn.lpstrTitle = "Exporter l'image";
    ofn.lpstrFile = path;
    ofn.nMaxFile = MAX_PATH;
    ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
    QStringList filters;
    QString title;
    QString started;
    UserScript user({[&] {
                        auto* dlg = visibleTopLevel<QFileDialog>();
                        if (dlg == nullptr) {
                            return false;
                        }
                        // The filters and the starting selection are read before the script
                        // changes the selection, otherwise `started` would show the second kind.
                        filters = dlg->nameFilters();
                        title = dlg->windowTitle();
                        started = dlg->selectedNameFilter();
                        // The user picks the second kind and types a bare name.
                        dlg->selectNameFilter(filters.value(1));
                        // Qt emits this signal when a user picks a filter, so the script emits it
                        // itself after selecting one from code.
                        Q_EMIT dlg->filterSelected(filters.value(1));
                        dlg->setDirectory(dir.path());
                        dlg->selectFile(QDir(dir.path()).filePath("dessin"));
                        static_cast<QDialog*>(dlg)->accept();
                        return true;
                    }},
                    [] {
                        if (auto* dlg = visibleTopLevel<QFileDialog>()) {
                            dlg->reject();
                        }
                    });
    ASSERT_TRUE(GetSaveFileNameA(&ofn));
    EXPECT_EQ(filters, (QStringList{"Image PNG (*.png)", "Image SVG (*.svg)"}));
    EXPECT_EQ(title, QStringLiteral("Exporter l'image"));
    EXPECT_EQ(started, QStringLiteral("Image PNG (*.png)"));
    EXPECT_EQ(ofn.nFilterIndex, 2u);
    // No default extension is set in `ofn`, so the ".svg" after the bare "dessin" can only follow
    // from the chosen filter.
    EXPECT_STREQ(path, QFile::encodeName(QDir(dir.path()).filePath("dessin.svg")).constData());
}

TEST_F(QtFileDialogTest, OpenGivesTheFileSystemBytesOfAnyName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = QStringLiteral("boucle carrée.qv");
    QFile file(QDir(dir.path()).filePath(name));
    // The file has to exist, since run() opens with OFN_FILEMUSTEXIST; an empty one is enough.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    char path[MAX_PATH] = {};
    QString filter;
    ASSERT_TRUE(run(false, dir.path(), name, path, MAX_PATH, &filter));
    EXPECT_EQ(filter, QStringLiteral("Fichier QVorn (*.qv)"));
    // The name has an accented letter, so the comparison is made on the bytes encodeName gives,
    // not on the QString.
    EXPECT_STREQ(path, QFile::encodeName(file.fileName()).constData());
}

TEST_F(QtFileDialogTest, SaveAddsTheDefaultExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    char path[MAX_PATH] = {};
    // The directory is new and empty, so OFN_OVERWRITEPROMPT has no existing file to ask about.
    ASSERT_TRUE(run(true, dir.path(), QStringLiteral("abc"), path, MAX_PATH));
    const QByteArray expected = QFile::encodeName(QDir(dir.path()).filePath("abc.qv"));
    EXPECT_STREQ(path, expected.constData());
}

TEST_F(QtFileDialogTest, CancelGivesFalse)
{
    QTemporaryDir dir;
    char path[MAX_PATH] = {};
    // The empty name makes run() reject the dialog; the buffer must then still start with the NUL
    // it was given.
    EXPECT_FALSE(run(false, dir.path(), QString(), path, MAX_PATH));
    EXPECT_EQ(path[0], '\0');
}

}  // namespace
}  // namespace vorn::platform::qt::testing
