#!/usr/bin/env python3
"""Every file the program opens goes through the file layer in src/platform.

The layer (BoundedRead.h, WholeFileWriter.h, FileAppender.h, LockFile.h over
RegularFile.h) opens without blocking, takes only regular files, reads
within a bound, never truncates, and never follows a lock's link. An open
made anywhere else escapes all of that: a FIFO in a log's place stalls the
station, a link to /dev/zero fills its memory. The whole of src/ (the rest of
src/platform included) and companions/ (the engine, the handlers and the
label editor stand-in) is scanned; only the layer's own headers are left
out. This check fails on such an open:

  QFile::open / a QFile object      f.open(QIODevice::...), f->open(mode), QFile f(...)
  readAll() on a file               in a file that names QFile
  QSaveFile                         (WholeFileWriter holds the one)
  std::ifstream / ofstream / fstream
  fopen, fdopen, freopen, popen, openat, creat, open64, a raw ::open
  open(..., O_...) and any .open( / ->open( given an open mode
  QPrinter::setOutputFileName, QPdfWriter
  QLockFile, QSettings (every form of it opens a file)
  QProcess redirects (setStandardOutputFile, ...)
  sqlite3_open, sqlite3_open_v2, sqlite3_open16
  a macro whose body names open (an open hidden behind it)

The raw opens are caught as names, called or not, so one taken by address
or behind a macro is seen too. Comments and string literals are left out of
the search (a raw string R"x(...)x" as far as its own delimiter, a digit
separator 1'000 is no character literal). An open that must stay outside
the layer goes into ALLOWED with its reason; the check says when an entry
no longer matches anything, so remove it then.

Usage: check_file_opens.py [--root DIR] [--self-test]
Exit status 0 when every open goes through the layer, 1 when one does not.
"""

import argparse
import pathlib
import re
import sys
import tempfile

SCANNED = ("src", "companions")
# The layer's own headers: every other file is scanned, in src/platform too.
LAYER = {
    "src/platform/RegularFile.h",
    "src/platform/BoundedRead.h",
    "src/platform/WholeFileWriter.h",
    "src/platform/FileAppender.h",
    "src/platform/LockFile.h",
}
SUFFIXES = {".cpp", ".h", ".hpp", ".cc", ".cxx", ".c", ".inc", ".def"}

OPEN_MODE = (r"(?:\bQ(?:IODevice(?:Base)?|File(?:Device)?)::|\b(?:ReadOnly|WriteOnly|ReadWrite|Append|Truncate|"
             r"NewOnly|ExistingOnly|OpenMode)\b|\bO_(?:RDONLY|WRONLY|RDWR|CREAT|APPEND|TRUNC)\b)")
RAW_OPENS = [
    ("QFile::open", re.compile(r"\bQFile::open\b")),
    ("open() given an open mode", re.compile(r"(?:\.|->)\s*open\s*\([^;]*" + OPEN_MODE)),
    ("a QFile object", re.compile(r"\bQFile\b\s*(?:\w+\s*)?[({;]|\bnew\s+QFile\b")),
    ("QSaveFile", re.compile(r"\bQSaveFile\b")),
    ("std::ifstream/ofstream/fstream", re.compile(r"\b(?:std::)?(?:i|o|w|wi|wo)?fstream\b|\bbasic_[io]?fstream\b")),
    ("fopen", re.compile(r"\b(?:fopen|fopen64|freopen)\b")),
    ("fdopen", re.compile(r"\bfdopen\b")),
    ("popen", re.compile(r"\bpopen\b")),
    ("openat", re.compile(r"\bopenat2?\b")),
    ("creat", re.compile(r"\bcreat(?:64)?\b")),
    ("QPrinter::setOutputFileName", re.compile(r"\bsetOutputFileName\s*\(")),
    ("QPdfWriter", re.compile(r"\bQPdfWriter\b")),
    ("raw ::open", re.compile(r"(?<![\w.>])::\s*open(?:64)?\b|\bopen64\b")),
    ("open(..., O_...)", re.compile(r"(?<![\w.>:])open\s*\([^;]*\bO_(?:RDONLY|WRONLY|RDWR|CREAT|APPEND|TRUNC)\b")),
    ("QLockFile", re.compile(r"\bQLockFile\b")),
    ("QSettings on a file", re.compile(r"\bQSettings\b(?!::)")),
    ("QProcess redirect", re.compile(r"\bsetStandard(?:Output|Error|Input)File\b")),
    ("sqlite3_open", re.compile(r"\bsqlite3_open\w*\b")),
]
# A macro whose body names open: whatever it is called as, it opens.
MACRO = re.compile(r"^\s*#\s*define\b")
MACRO_OPEN = re.compile(r"\bopen\b")
# readAll() is a raw read only on a file: looked for where a QFile is named.
READ_ALL = re.compile(r"\breadAll\s*\(\s*\)")
NAMES_QFILE = re.compile(r"\bQFile\b(?!::(?:encodeName|decodeName|exists|remove|rename|link|copy|resize|"
                         r"permissions|setPermissions|symLinkTarget|moveToTrash))")

# (file, kind of open, reason): the opens that stay outside the layer.
ALLOWED = [
    ("src/platform/PdfFile.h", "QPdfWriter", "paints into a QBuffer in memory; the file is written by WholeFileWriter"),
    ("src/platform/PdfFile.h", "open() given an open mode", "opens that QBuffer, no file"),
    ("src/platform/print/QtPrintTarget.cpp", "QPdfWriter",
     "paints into a QBuffer in memory; the PDF file is written by WholeFileWriter"),
    ("src/platform/print/QtPrintTarget.cpp", "open() given an open mode", "opens that QBuffer, no file"),
    ("companions/qxpgmr/AlgorithmDatabase.cpp", "sqlite3_open",
     "SQLite's own open of qxalg.db, read-only: SQLite opens and locks the database itself; a name that is "
     "no regular file is refused before it is opened"),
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
        elif c == "'" and is_digit_separator(text, i):
            out.append(c)
            i += 1
        elif c == '"' or c == "'":
            raw = c == '"' and i > 0 and text[i - 1] == "R"
            if raw:
                # R"delim( ... )delim": the delimiter is what stands before '('.
                open_paren = text.find("(", i + 1, i + 18)
                delimiter = text[i + 1:open_paren] if open_paren >= 0 else ""
                j = text.find(")" + delimiter + '"', max(open_paren, i) + 1)
                j = n if j < 0 else j + len(delimiter) + 2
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


def is_digit_separator(text, i):
    """Whether the ' at i separates digits of a number (1'000, 0xFF'FF)."""
    if i == 0 or i + 1 >= len(text) or not text[i - 1].isalnum() or not text[i + 1].isalnum():
        return False
    start = i
    while start > 0 and (text[start - 1].isalnum() or text[start - 1] in "'._"):
        start -= 1
    return text[start].isdigit()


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
            if rel in LAYER:
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            code = strip_comments_and_strings(text)
            source = text.split("\n")
            lines = code.split("\n")
            names_qfile = bool(NAMES_QFILE.search(code))
            in_macro = False
            for number, line in enumerate(lines, 1):
                kinds = [kind for kind, pattern in RAW_OPENS if pattern.search(line)]
                if names_qfile and READ_ALL.search(line):
                    kinds.append("readAll() on a file")
                in_macro = in_macro or bool(MACRO.search(line))
                if in_macro and MACRO_OPEN.search(line) and not kinds:
                    kinds.append("an open behind a macro")
                in_macro = in_macro and line.rstrip().endswith("\\")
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
    kind of raw open added anywhere outside the layer's headers (and not
    inside them), also after a raw string and a digit separator."""
    planted = {
        "QFile::open": 'QFile f(p);\nbool ok = f.open(QIODevice::ReadOnly);\n',
        "member open with a mode": 'bool ok = file->open(QIODeviceBase::WriteOnly | QIODevice::Append);\n',
        "open with a mode variable": 'bool ok = log.open(mode | QIODevice::Text);\n',
        "a heap QFile": 'auto* f = new QFile(p);\n',
        "readAll": 'void g(QFile& f) { auto b = f.readAll(); }\n',
        "QSaveFile": 'QSaveFile s(p);\n',
        "ifstream": 'std::ifstream in("x");\n',
        "ofstream": 'std::ofstream out(name);\n',
        "fopen": 'FILE* f = fopen(name, "r");\n',
        "fdopen": 'FILE* f = fdopen(fd, "w");\n',
        "popen": 'FILE* p = popen("lpr", "w");\n',
        "openat": 'int fd = openat(dir, name, O_RDONLY);\n',
        "creat": 'int fd = creat(name, 0600);\n',
        "printer": 'printer.setOutputFileName(pdf);\n',
        "pdf writer": 'QPdfWriter w(pdf);\n',
        "raw open": 'int fd = ::open(name, O_RDONLY);\n',
        "raw open by address": 'auto opener = &::open;\n',
        "plain open": 'int fd = open(name, O_WRONLY | O_APPEND);\n',
        "lock": 'QLockFile lock(p);\n',
        "ini settings": 'QSettings s(p, QSettings::IniFormat);\n',
        "native settings": 'QSettings s(p, QSettings::NativeFormat);\n',
        "heap settings": 'auto* s = new QSettings(path, format);\n',
        "process output": 'process.setStandardOutputFile(log);\n',
        "process error": 'process.setStandardErrorFile(log, QIODevice::Append);\n',
        "process input": 'process.setStandardInputFile(name);\n',
        "sqlite": 'sqlite3_open(name, &db);\n',
        "sqlite v2": 'rc = sqlite3_open_v2(name, &db, SQLITE_OPEN_READONLY, nullptr);\n',
        "macro": '#define OPEN_IT(p) \\\n    (open)(p, 0)\nint fd = OPEN_IT(name);\n',
        "macro of a name": '#define RAW open\nint fd = RAW(name, flags);\n',
    }
    # Text before the open that must not hide it.
    before = {
        "": "",
        "a raw string": 'const char* doc = R"x(a ")" inside)x";\n',
        "a digit separator": "const int n = 1'000;\n",
        "a digit separator on the line": "const int n = 1'000; ",
    }
    clean = (
        '#include "platform/BoundedRead.h"\n'
        '// QFile f; f.open(QIODevice::ReadOnly); fopen( popen( in a comment\n'
        'const char* t = "QSaveFile and ::open( and sqlite3_open( in a string";\n'
        'const char* r = R"x(fopen( "quoted" )x";\n'
        "const char c = '\"'; const long big = 0xFF'FF'FF;\n"
        'bool e = QFile::exists(p);\n'
        'void h(QProcess& p) { p.readAll(); }\n'
        'bool o = dialog.open();\n'
        'int fd = regularfile::Open(p, O_RDONLY, 0, reason);\n'
        'bool created = CreateKey(); int opened = OpenSettingsKey();\n'
        '#define TARVO_GET(name) name,\n'
    )
    places = ["src/records/Report.cpp", "src/platform/Registry.cpp", "companions/qxpgmr/Engine.cpp",
              "companions/labeleditor/Editor.cpp"]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        root = pathlib.Path(tmp)
        for place in places:
            (root / place).parent.mkdir(parents=True, exist_ok=True)
            (root / place).write_text(clean)
        # Inside the layer's headers every open is their own business.
        for header in LAYER:
            (root / header).write_text("".join(planted.values()))
        errors, _ = check(root, allowed=[])
        if errors:
            failures.append(f"a clean tree fails: {errors}")
        for name, code in planted.items():
            for lead, text in before.items():
                if lead.endswith("on the line") and code.startswith("#"):
                    continue  # a directive begins its own line
                for place in places:
                    where = root / place
                    where.write_text(clean + text + code)
                    errors, _ = check(root, allowed=[])
                    if not errors:
                        failures.append(f"{name}{' after ' + lead if lead else ''} in {place} is not caught")
                    where.write_text(clean)
        # An allowed open passes with its entry and the entry is kept; an
        # entry that matches nothing is told.
        target = root / places[0]
        entry = [(places[0], "QPrinter::setOutputFileName", "r")]
        target.write_text(clean + planted["printer"])
        errors, notes = check(root, allowed=entry)
        if errors or notes:
            failures.append(f"an allowed open fails: {errors} {notes}")
        target.write_text(clean)
        _, notes = check(root, allowed=entry)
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
