// The modal services as Qt dialogs: message boxes with the platform's
// buttons, icons and default, and the dialogs that choose a file to open or
// a name to save under.
#include "platform/core/core.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtHost.h"
#include "platform/qt/QtWidgets.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <algorithm>

namespace vorn::platform::qt {

// Builds the box from the bit groups of `type`, runs it until it is answered and turns the button
// pressed into its result code. For example MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x124:
// 0x20 picks the icon, 4 the buttons, and 1 makes the second button, "Non", the default.
int QtHost::messageBox(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    QWidget* parent = nullptr;
    // The box belongs to the top-level window around the owner's widget. An owner with no mirror
    // or no outer widget leaves it without a parent.
    if (const Mirror* m = mirror(owner); m && m->outer) {
        parent = m->outer->window();
    }
    QMessageBox box(parent);
    box.setWindowTitle(fromUtf8(caption));
    box.setText(fromUtf8(text));
    // Messages appear letter for letter, even where they hold something that looks like markup.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    switch (type & 0xF0) {
        case MB_ICONERROR:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONWARNING:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONINFORMATION:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            box.setIcon(QMessageBox::NoIcon);
            break;
    }
    struct Choice {
        QAbstractButton* button;
        int result;
    };
    // Kept in the order of creation, because the default is chosen by position below, while Qt may
    // arrange the buttons otherwise on screen. The box owns the buttons, so these pointers are
    // good only while it lives.
    std::vector<Choice> choices;
    auto add = [&](const char* label, QMessageBox::ButtonRole role, int result) {
        QPushButton* b = box.addButton(QString::fromUtf8(label), role);
        choices.push_back({b, result});
        return b;
    };
    // Stays null for abort, retry, ignore; the other sets each name a button for it.
    QAbstractButton* escape = nullptr;
    switch (type & 0x0F) {
        case MB_OKCANCEL:
            box.setDefaultButton(
                static_cast<QPushButton*>(add("OK", QMessageBox::AcceptRole, IDOK)));
            escape = add("Annuler", QMessageBox::RejectRole, IDCANCEL);
            break;
        case 2:  // abort, retry, ignore
            box.setDefaultButton(
                static_cast<QPushButton*>(add("Abandonner", QMessageBox::RejectRole, IDABORT)));
            add("Réessayer", QMessageBox::AcceptRole, IDRETRY);
            add("Ignorer", QMessageBox::AcceptRole, IDIGNORE);
            break;
        case MB_YESNOCANCEL:
            box.setDefaultButton(
                static_cast<QPushButton*>(add("Oui", QMessageBox::YesRole, IDYES)));
            add("Non", QMessageBox::NoRole, IDNO);
            escape = add("Annuler", QMessageBox::RejectRole, IDCANCEL);
            break;
        case MB_YESNO:
            box.setDefaultButton(
                static_cast<QPushButton*>(add("Oui", QMessageBox::YesRole, IDYES)));
            // There is no cancel button in this set, so Escape counts as "Non" and gives IDNO.
            escape = add("Non", QMessageBox::NoRole, IDNO);
            break;
        case 5:  // retry, cancel
            box.setDefaultButton(
                static_cast<QPushButton*>(add("Réessayer", QMessageBox::AcceptRole, IDRETRY)));
            escape = add("Annuler", QMessageBox::RejectRole, IDCANCEL);
            break;
        default:
            escape = add("OK", QMessageBox::AcceptRole, IDOK);
            box.setDefaultButton(static_cast<QPushButton*>(escape));
            break;
    }
    if (escape != nullptr) {
        box.setEscapeButton(escape);
    }
    // MB_DEFBUTTON2 and 3 move the default to the second or third button.
    const std::size_t defaultIndex = (type >> 8) & 0x0F;
    // Zero keeps the default set in the switch, and an index past the last button is ignored:
    // asking for the third of two buttons changes nothing.
    if (defaultIndex > 0 && defaultIndex < choices.size()) {
        box.setDefaultButton(static_cast<QPushButton*>(choices[defaultIndex].button));
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (const Choice& c : choices) {
        if (c.button == clicked) {
            return c.result;
        }
    }
    // Closed without a button (the window manager): the escape answer.
    for (const Choice& c : choices) {
        if (c.button == escape) {
            return c.result;
        }
    }
    // Reached when no button was clicked and none was named for escape; the first choice then
    // answers, which is IDABORT for abort, retry, ignore.
    return choices.empty() ? IDOK : choices.front().result;
}

// Sets the dialog up from the request, runs it and reads the result afterwards. On cancel the
// answer goes back as it was constructed; `chosen` and `path` are set together, and only when
// there is a file name.
FileDialogAnswer QtHost::fileDialog(const FileDialogRequest& request)
{
    QWidget* parent = nullptr;
    if (const Mirror* m = mirror(request.owner); m && m->outer) {
        parent = m->outer->window();
    }
    QFileDialog dialog(parent);
    // Set before the other properties, as Qt does not promise that the option works once they have
    // been changed.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (!request.title.empty()) {
        dialog.setWindowTitle(fromUtf8(request.title));
    } else {
        dialog.setWindowTitle(request.save ? QStringLiteral("Enregistrer sous")
                                           : QStringLiteral("Ouvrir"));
    }
    if (request.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        // AnyFile also accepts a name that does not exist yet.
        dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile
                                                 : QFileDialog::AnyFile);
    }
    QStringList filters;
    // Each entry becomes one string in Qt's form, such as "Images (*.png)", at the same position
    // as in request.filters. The lookups by index below rely on this.
    for (const auto& [description, pattern] : request.filters) {
        filters << fromUtf8(description) + QStringLiteral(" (") + fromUtf8(pattern) +
                       QStringLiteral(")");
    }
    // The single description and pattern count only when the list gave nothing, and they make just
    // one filter. More than one filter therefore means that they came from request.filters, which
    // the next block indexes.
    if (filters.isEmpty() && !request.filterPattern.empty()) {
        filters << fromUtf8(request.filterDescription) + QStringLiteral(" (") +
                       fromUtf8(request.filterPattern) + QStringLiteral(")");
    }
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
    }
    if (!request.defaultExtension.empty()) {
        std::string ext = request.defaultExtension;
        if (ext.front() == '.') {
            ext.erase(0, 1);
        }
        dialog.setDefaultSuffix(fromUtf8(ext));
    }
    if (filters.size() > 1) {
        // With a choice of kinds ("*.png", "*.svg"), a name typed without
        // its ending takes the one of the kind chosen.
        const auto suffixOf = [&request](int index) {
            // "*.png" gives "png". A pattern with several kinds, such as "*.jpg;*.jpeg", gives an
            // empty string, and the callers then leave the default suffix as it is.
            const std::string& pattern = request.filters[static_cast<std::size_t>(index)].second;
            return pattern.rfind("*.", 0) == 0 && pattern.find(';') == std::string::npos
                       ? fromUtf8(pattern.substr(2))
                       : QString();
        };
        // The request counts filters from 1 and the list from 0. With two filters, a request of 0
        // is raised to 1 and starts at position 0, and a request of 5 is lowered to 2 and starts
        // at position 1.
        const int start = std::clamp(request.filterIndex, 1, int(filters.size())) - 1;
        dialog.selectNameFilter(filters[start]);
        // Comes after the default extension was set, so the ending of the starting filter takes
        // its place.
        if (const QString suffix = suffixOf(start); !suffix.isEmpty()) {
            dialog.setDefaultSuffix(suffix);
        }
        // suffixOf is captured by copy because it ends with this block, before the dialog runs.
        // The dialog, the filters and the request are used by reference and outlast exec.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog, &filters, suffixOf](const QString& chosen) {
                             const int index = int(filters.indexOf(chosen));
                             if (index >= 0) {
                                 if (const QString s = suffixOf(index); !s.isEmpty()) {
                                     dialog.setDefaultSuffix(s);
                                 }
                             }
                         });
    }
    FileDialogAnswer answer;
    if (dialog.exec() != QDialog::Accepted) {
        return answer;
    }
    // Counted from 1 again, like the request. Without filters the search gives -1 and the index
    // keeps its initial value.
    if (const int chosen = int(filters.indexOf(dialog.selectedNameFilter())); chosen >= 0) {
        answer.filterIndex = chosen + 1;
    }
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) {
        return answer;
    }
    // The file system's own bytes, so that any name it accepts opens again.
    const QByteArray encoded = QFile::encodeName(files.front());
    answer.chosen = true;
    answer.path.assign(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    return answer;
}

}  // namespace vorn::platform::qt
