#!/usr/bin/env python3
"""Writes the layout documents of the layout tests into the folder given:
a/layout.txt (the full document), a/broken.txt (the same, cut short by a
stray symbol on its sixth line) and b/layout.txt (another document under the
same name in a second folder)."""
import os
import sys

LAYOUT = """#propertysheet
flow: y;
@Style card: { bg-colour: 255, 0, 0; @Style inner: { bg-colour: 0, 0, 255; }; };
@Style card: { bg-colour: 0, 255, 0; };
@Button ok: { position: center, far; align: sideways; style: later; };
@Object first: { style: card; };
@Object deep: { style: card, inner; };
@Zone panel: {
\tflow: y, wrap;
\tposition: far, fit;
\tautofit: true, false;
\t@Style card: { bg-colour: 255, 255, 0; };
\t@Object near: { style: card; position: far; };
\t@Object: { id: ignored; };
\t@Object align: { id: lost; };
\t@Text title: { value: "Hello"; };
};
@Style later: { bg-colour: 64, 64, 64; };
"""

BROKEN_LINES = LAYOUT.splitlines(keepends=True)
BROKEN = "".join(BROKEN_LINES[:5]) + "@Object oops: { id: ; };\n" + "".join(BROKEN_LINES[5:])

OTHER = """#propertysheet
@Button other: { };
"""


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="\n") as out:
        out.write(text)


def main():
    folder = sys.argv[1]
    write(os.path.join(folder, "a", "layout.txt"), LAYOUT)
    write(os.path.join(folder, "a", "broken.txt"), BROKEN)
    write(os.path.join(folder, "b", "layout.txt"), OTHER)


if __name__ == "__main__":
    main()
