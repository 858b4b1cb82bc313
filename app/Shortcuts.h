// Every key and mouse action of the editor, in one table: the "Raccourcis
// clavier" box shows it in French, and the README's table of keys is its
// English half, word for word (a test holds the two together).
#pragma once

#include <string>
#include <vector>

namespace vorn {

struct Shortcut {
    // The README's two columns: what for, and how.
    const char* to;
    const char* how;
    // The box's: the keys or the mouse, and what they do.
    const char* keys;
    const char* action;
};

const std::vector<Shortcut>& Shortcuts();

// The README's table, header included, one row a line.
std::string ShortcutsMarkdown();

// The text of the "Raccourcis clavier" box: one line a row.
std::string ShortcutsText();

// The text of the "À propos de Vorn" box: name, version, what it does.
std::string AboutText();

}  // namespace vorn
