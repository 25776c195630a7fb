#!/usr/bin/env python3
"""Every file the program opens goes through the file layer in src/platform.

The layer (BoundedRead.h, WholeFileWriter.h, FileAppender.h, LockFile.h over
RegularFile.h) opens without blocking, takes only regular files, reads
within a bound, never truncates, and never follows a lock's link. An open
made anywhere else in src/ or companions/ escapes all of that: a FIFO in a
log's place stalls the station, a link to /dev/zero fills its memory. This
check fails on such an open:

  QFile::open / a QFile object      open(QIODevice::...), QFile f(...)
  readAll() on a file               in a file that names QFile
  QSaveFile                         (WholeFileWriter holds the one)
  std::ifstream / ofstream / fstream, fopen(
  QPrinter::setOutputFileName, QPdfWriter
  a raw ::open( or open(..., O_...)
  QLockFile, QSettings on a file (QSettings::IniFormat)

Comments and string literals are left out of the search. An open that must
stay outside the layer goes into ALLOWED with its reason; the check says when
an entry no longer matches anything, so remove it then.

Usage: check_file_opens.py [--root DIR] [--self-test]
Exit status 0 when every open goes through the layer, 1 when one does not.
"""

import argparse
import pathlib
import re
import sys
import tempfile

SCANNED = ("src", "companions")
# The layer itself, and the platform pieces that are the layer's own kind
# of code: the hive's writer (its lock and its atomic replace), /proc reads,
# the print plug-in.
LAYER = "src/platform/"
SUFFIXES = {".cpp", ".h"}

RAW_OPENS = [
    ("QFile::open", re.compile(r"\bQFile::open\b")),
    ("open(QIODevice/QFile mode)", re.compile(r"\.open\(\s*Q(?:IODevice|File|FileDevice)::")),
    ("a QFile object", re.compile(r"\bQFile\s+\w+\s*[({;]")),
    ("QSaveFile", re.compile(r"\bQSaveFile\b")),
    ("std::ifstream/ofstream/fstream", re.compile(r"\bstd::(?:i|o)?fstream\b")),
    ("fopen", re.compile(r"\bfopen\s*\(")),
    ("QPrinter::setOutputFileName", re.compile(r"\bsetOutputFileName\s*\(")),
    ("QPdfWriter", re.compile(r"\bQPdfWriter\b")),
    ("raw ::open", re.compile(r"(?<![\w.>])::open\s*\(")),
    ("open(..., O_...)", re.compile(r"(?<![\w.>:])open\s*\([^;]*\bO_(?:RDONLY|WRONLY|RDWR|CREAT|APPEND)\b")),
    ("QLockFile", re.compile(r"\bQLockFile\b")),
    ("QSettings on a file", re.compile(r"\bQSettings::IniFormat\b")),
]
# readAll() is a raw read only on a file: looked for where a QFile is named.
READ_ALL = re.compile(r"\breadAll\s*\(\s*\)")
NAMES_QFILE = re.compile(r"\bQFile\b(?!::(?:encodeName|decodeName|exists|remove|rename|link|copy|resize|"
                         r"permissions|setPermissions|symLinkTarget|moveToTrash))")

# (file, kind of open, reason): the opens that stay outside the layer.
ALLOWED = [
]


def strip_comments_and_strings(text):
    """The text with comments and string/char literals blanked (lines kept)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == '"' or c == "'":
            # A raw string R"(...)" is read as far as its closing )".
            if c == '"' and i > 0 and text[i - 1] == "R":
                j = text.find(')"', i)
                j = n if j < 0 else j + 2
            else:
                j = i + 1
                while j < n and text[j] != c and text[j] != "\n":
                    j += 2 if text[j] == "\\" else 1
                j = min(j + 1, n)
            out.append(c + "\n" * text.count("\n", i, j) + c)
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def scan(root):
    """The raw opens found: (relative path, line, kind, source line)."""
    found = []
    for top in SCANNED:
        base = root / top
        if not base.is_dir():
            continue
        for path in sorted(base.rglob("*")):
            if path.suffix not in SUFFIXES or not path.is_file():
                continue
            rel = path.relative_to(root).as_posix()
            if rel.startswith(LAYER):
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            code = strip_comments_and_strings(text)
            source = text.split("\n")
            lines = code.split("\n")
            names_qfile = bool(NAMES_QFILE.search(code))
            for number, line in enumerate(lines, 1):
                kinds = [kind for kind, pattern in RAW_OPENS if pattern.search(line)]
                if names_qfile and READ_ALL.search(line):
                    kinds.append("readAll() on a file")
                for kind in kinds:
                    found.append((rel, number, kind, source[number - 1].strip() if number <= len(source) else ""))
    return found


def check(root, allowed=ALLOWED):
    """Error lines, and notes on allow-list entries that matched nothing."""
    errors, notes = [], []
    used = set()
    for rel, number, kind, line in scan(root):
        entry = next((a for a in allowed if a[0] == rel and a[1] == kind), None)
        if entry:
            used.add((entry[0], entry[1]))
            continue
        errors.append(f"{rel}:{number}: {kind} outside the file layer (src/platform): {line}")
    for rel, kind, reason in allowed:
        if (rel, kind) not in used:
            notes.append(f"allow-list entry no longer needed: {rel} ({kind}: {reason})")
    return errors, notes


def self_test():
    """Plants trees and shows the check passes a clean one and fails on each
    kind of raw open added outside the layer (and not inside it)."""
    planted = {
        "QFile::open": 'QFile f(p);\nbool ok = f.open(QIODevice::ReadOnly);\n',
        "readAll": 'void g(QFile& f) { auto b = f.readAll(); }\n',
        "QSaveFile": 'QSaveFile s(p);\n',
        "ifstream": 'std::ifstream in("x");\n',
        "ofstream": 'std::ofstream out(name);\n',
        "fopen": 'FILE* f = fopen(name, "r");\n',
        "printer": 'printer.setOutputFileName(pdf);\n',
        "pdf writer": 'QPdfWriter w(pdf);\n',
        "raw open": 'int fd = ::open(name, O_RDONLY);\n',
        "plain open": 'int fd = open(name, O_WRONLY | O_APPEND);\n',
        "lock": 'QLockFile lock(p);\n',
        "settings": 'QSettings s(p, QSettings::IniFormat);\n',
    }
    clean = (
        '#include "platform/BoundedRead.h"\n'
        '// QFile f; f.open(QIODevice::ReadOnly); fopen( in a comment\n'
        'const char* t = "QSaveFile and ::open( in a string";\n'
        'bool e = QFile::exists(p);\n'
        'void h(QProcess& p) { p.readAll(); }\n'
        'bool o = dialog.open();\n'
    )
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        (root / "src/records").mkdir(parents=True)
        (root / "src/platform").mkdir(parents=True)
        (root / "companions/qxpgmr").mkdir(parents=True)
        target = root / "src/records/Report.cpp"
        target.write_text(clean)
        # Inside the layer every open is its own business.
        (root / "src/platform/Layer.cpp").write_text("".join(planted.values()))
        errors, _ = check(root, allowed=[])
        if errors:
            failures.append(f"a clean tree fails: {errors}")
        for name, code in planted.items():
            for where in (target, root / "companions/qxpgmr/Engine.cpp"):
                where.write_text(clean + code)
                errors, _ = check(root, allowed=[])
                if not errors:
                    failures.append(f"{name} in {where.relative_to(root)} is not caught")
                where.write_text(clean)
        # An allowed open passes with its entry and the entry is kept; an
        # entry that matches nothing is told.
        target.write_text(clean + planted["printer"])
        errors, notes = check(root, allowed=[("src/records/Report.cpp", "QPrinter::setOutputFileName", "r")])
        if errors or notes:
            failures.append(f"an allowed open fails: {errors} {notes}")
        target.write_text(clean)
        _, notes = check(root, allowed=[("src/records/Report.cpp", "QPrinter::setOutputFileName", "r")])
        if not notes:
            failures.append("an allow-list entry that matches nothing is not told")
    for failure in failures:
        print(failure)
    print("self-test " + ("failed" if failures else "passed"))
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=pathlib.Path(__file__).resolve().parent.parent, type=pathlib.Path)
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    errors, notes = check(args.root)
    for note in notes:
        print(note)
    for error in errors:
        print(error)
    if errors:
        print(f"{len(errors)} raw open(s) outside the file layer; route them through src/platform "
              "(docs/developing.md, 'A file read, appended or locked'), or allow-list them with a reason.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
