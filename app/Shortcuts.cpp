/*
 * Holds the rows in one static table and builds strings from it. ShortcutsMarkdown and
 * ShortcutsText both walk the table from first row to last, the one joining the first two texts of
 * a row and the other the last two, so a row added, moved or removed changes both outputs in the
 * same place. AboutText stands apart: it uses the version macro and not the table. None of these
 * functions changes the table, and none has to be called before another.
 */
#include "app/Shortcuts.h"

#ifndef VORN_VERSION
// Used only when the build does not define the macro. A definition from the build must be a quoted
// string, because AboutText adds it to a std::string; a bare number would not compile.
#define VORN_VERSION "0"
#endif

namespace vorn {

// The reference stays good until the program ends, so callers may keep it or pointers into it.
const std::vector<Shortcut>& Shortcuts()
{
    // Built on the first call and then reused. Each row gives to, how, keys and action in that
    // order; all four are plain char pointers, so swapped texts still compile. Neighbouring
    // literals with no comma between them join into one text: a comma lost between two fields
    // would merge them and leave the row's last pointer null, and a piece that is continued needs
    // its own space at the join.
    static const std::vector<Shortcut> table = {
        {"start a new loop", "Ctrl+N (Fichier → Nouveau): the loop 1, 1 in a new document",
         "Ctrl+N", "un nouveau lacet"},
        {"select a segment", "click its window (Tab / Shift+Tab go to the next / previous one)",
         "Clic sur une ligne, Tab, Maj+Tab", "choisir la ligne ; la suivante, la précédente"},
        {"lengthen or shorten it",
         "Right/Up add 1, Left/Down take 1 away (the wheel too); a length never becomes 0 and "
         "never passes ±127, what a loop file holds (a step past it only beeps); grey closing "
         "segments take no changes",
         "Droite, Haut / Gauche, Bas, molette",
         "allonger / raccourcir la ligne choisie d'une unité (jamais 0, au plus 127)"},
        {"zoom",
         "Ctrl + wheel with a segment selected (by 5 pixels, never below 20; below 20, after F7, "
         "by 1), or Options → Unitées",
         "Ctrl + molette", "changer l'unité (de 5 pixels, de 1 sous 20)"},
        {"see the whole loop",
         "F7 (Options → Ajuster à la fenêtre): the unit and the start that show every point of "
         "the loop; the view fits again when the window is resized, until it is panned or zoomed. "
         "A loop opened or made at random that would run off the window is fitted by itself",
         "F7", "ajuster le lacet à la fenêtre"},
        {"move the drawing",
         "drag with the middle button, or right click where the start should be",
         "Bouton du milieu glissé, clic droit", "déplacer le dessin ; placer le départ du lacet"},
        {"insert two segments / remove one",
         "F2 or A / F4 or D (a removal inside the chain adds its neighbours' lengths together; "
         "past ±127 it is refused: \"Suppression impossible : la longueur dépasserait 127\")",
         "F2 ou A / F4 ou D", "ajouter deux lignes / supprimer la ligne choisie"},
        {"collapse a segment's window", "double-click it (a collapsed segment takes no changes)",
         "Double-clic sur une ligne", "réduire ou rétablir sa fenêtre"},
        {"hide the segment windows", "C", "C", "cacher ou montrer les fenêtres des lignes"},
        {"show the squares, go to the next, keep one on screen",
         "F5 or V, F3 or S, F6 or B (valid loops only); while they are shown, the bottom right "
         "corner says which one, \"Carré 3 / 78\"",
         "F5 ou V, F3 ou S, F6 ou B",
         "afficher les carrés, le suivant, bloquer le carré affiché (lacet valide)"},
        {"mark the missing corners of the half-squares",
         "Carré → Coins manquants (valid loops only; off in a new document and set for each "
         "document): small crosses, purple inside the loop and orange outside, as `vorn-cli "
         "render --corners` draws them",
         "Carré → Coins manquants",
         "marquer les coins manquants des demi-carrés (violet dedans, orange dehors)"},
        {"make a random loop",
         "Options → Lacet Aleatoire, then the number of segments (at least 4)",
         "Options → Lacet Aleatoire", "un lacet aléatoire d'au moins 4 lignes"},
        {"make a random valid loop",
         "Options → Lacet Aleatoire valide, then an even number of segments (4 to 1,048,576): "
         "closed, never touching itself",
         "Options → Lacet Aleatoire valide",
         "un lacet aléatoire valide, d'un nombre pair de lignes"},
        {"undo, redo",
         "Ctrl+Z, Ctrl+Y or Ctrl+Shift+Z (Édition → Annuler, Rétablir): each change of the chain "
         "is a step, repeated keys on one segment one step; back at the saved loop the title "
         "loses its \"*\"",
         "Ctrl+Z ; Ctrl+Y ou Ctrl+Maj+Z", "annuler ; rétablir"},
        {"save, save as, open", "Ctrl+S, Ctrl+Shift+S, Ctrl+O (`.qv` files)",
         "Ctrl+S, Ctrl+Maj+S, Ctrl+O", "enregistrer, enregistrer sous, ouvrir"},
        {"export a picture",
         "Fichier → Exporter l'image… (PNG or SVG): the whole loop at its unit, with the square "
         "shown, the kept one and the missing corners while they are marked, the same bytes as "
         "`vorn-cli render`",
         "Fichier → Exporter l'image…", "l'image du lacet, en PNG ou en SVG"},
        {"use the menus from the keyboard",
         "Alt alone or F10 selects the menu bar, Alt + the underlined letter opens that menu "
         "(Alt+N: Fenêtres); Left/Right go from menu to menu, Up/Down from item to item, Enter or "
         "an item's underlined letter chooses, Escape backs out",
         "Alt ou F10, Alt + lettre soulignée", "les menus au clavier (flèches, Entrée, Échap)"},
        {"arrange the documents",
         "Fenêtres → Cascade, Mosaïque horizontale / verticale; Ctrl+F6 goes to the next one, "
         "Ctrl+F4 closes it",
         "Ctrl+F6, Ctrl+F4", "le lacet suivant ; fermer le lacet"},
        {"see these keys, or the version", "Aide → Raccourcis clavier, Aide → À propos de Vorn",
         "Aide", "les raccourcis clavier ; à propos de Vorn"},
    };
    return table;
}

std::string ShortcutsMarkdown()
{
    // The string starts with the heading row and the rule beneath it, so even an empty table would
    // give these two lines.
    std::string out = "| to | do |\n|---|---|\n";
    for (const Shortcut& s : Shortcuts()) {
        // The first literal is made a std::string because two char pointers cannot be added. The
        // texts go in unescaped, so a vertical bar inside one would start another column. The row
        // for hiding windows becomes "| hide the segment windows | C |".
        out += std::string("| ") + s.to + " | " + s.how + " |\n";
    }
    return out;
}

std::string ShortcutsText()
{
    std::string out;
    for (const Shortcut& s : Shortcuts()) {
        // The same row gives "C : cacher ou montrer les fenêtres des lignes" here.
        out += std::string(s.keys) + " : " + s.action + "\n";
    }
    // Each row ended with a newline, and the last one is dropped so that the text does not end in
    // a blank line. The test is needed because pop_back on an empty string is undefined.
    if (!out.empty()) {
        out.pop_back();
    }
    return out;
}

std::string AboutText()
{
    // With the fallback version the text begins "Vorn 0", then an empty line, then the sentence.
    return std::string("Vorn ") + VORN_VERSION +
           "\n\nUn éditeur de lacets fermés sur un réseau carré, qui trouve chaque carré, droit "
           "ou penché, dont les quatre sommets sont des points du lacet.";
}

}  // namespace vorn
