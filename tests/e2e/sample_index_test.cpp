// End-to-end case for the project's sample index, examples/murvex.idx: its
// awkward lines (signed and over-wide numbers, hex, blanks after commas, a
// missing closing quote, CR LF, a comment line, a line ending at the date)
// against a listing worked out by hand from the listing rules.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "e2e/expected_listing.h"
#include "e2e/run_varlok.h"

namespace varlok::e2e {
namespace {

std::string sample_index() {
  std::ifstream in(VARLOK_SOURCE_DIR "/examples/murvex.idx", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

const std::string kExpected =
    kTitle + heading("PD1:MSDOS/ARCHIVERS/") +
    row("PKZ110.EXE", 'B', 162304, 900315, "PKZIP 1.10 self-extracting archive set") +
    row("PKZ110.DOC", 'A', 41216, 900315, "Notes on installing PKZ110.EXE") +
    row("ARC602.EXE", 'B', 95744, 890620, "Archive utility, version 6.02") +
    row("LHARC113.EXE", 'B', 44032, 890805, "LHarc compressor with self-extractor") +
    row("ZOO201.ZIP", 'B', 110592, 881230, "Zoo archiver 2.01, sources and binaries") +
    row("unzip.zip", 'B', 38912, 910102, "Portable unzip in C, lower-case name") +
    heading("PD1:MSDOS/EDITORS/") +
    row("FREEMACS.ZIP", 'B', 262144, 900901, "Freemacs, an Emacs-like editor") +
    row("VDE152.ZIP", 'B', 64512, 910411, "Small fast editor with WordStar keys") +
    row("TED.COM", 'B', 3072, 870512, "Tiny text editor in 3K") +
    row("README.TXT", 'A', 1280, 900901, "What is in this directory") +
    heading("PD1:MSDOS/GAMES/") +
    row("EMPIRE.ZIP", 'B', 184320, 890214, "Empire, the war game of the century") +
    row("HACK13.ZIP", 'B', 317440, 880730, "Hack 1.3 dungeon game") +
    row("CHESS.EXE", 'B', 52224, 870101, "Chess against the computer") +
    row("MAZE.EXE", 'B', 51200, 890110, "Maze game, with editor") + heading("PD1:MSDOS/TEXTUTIL/") +
    row("WCOUNT.COM", 'B', 10240, 881102, "Counts words and lines") +
    row("SORT-LINES.TXT", 'A', 20736, 881215, "Sorts the lines of a file") +
    row("DETAB.DOC", 'A', 896, 880301, "") +
    row("GREPLIKE.ZIP", 'B', 30720, 900417, "Searches files for a pattern") +
    row("HEXDUMP.C", 'A', 4608, 880921, "Hex dump of any file, C source") +
    // GAMES comes back after TEXTUTIL: a section of its own.
    heading("PD1:MSDOS/GAMES/") +
    row("TETRIS.ZIP", 'B', 71680, 900102, "Falling blocks (back in GAMES again)") +
    heading("PD2:CPM/UTILS/") +
    row("NSWP207.COM", 'B', 12288, 850607, "File sweep utility for CP/M") +
    row("UNARC16.COM", 'B', 3584, 860211, "Extracts ARC files under CP/M") +
    row("XMODEM.ASM", 'A', 48128, 840330, "XMODEM file transfer, 8080 source") +
    heading("PD2:CPM/LANGUAGES/") +
    row("SMALLC21.LBR", 'B', 140288, 841120, "Small-C compiler 2.1 library") +
    row("FORTH83.LBR", 'B', 96256, 850918, "Forth-83 system") +
    row("BASIC.DOC", 'A', 15872, 830101, "Notes on the BASIC interpreters") +
    heading("PD2:CPM/languages/") +
    row("LISP.LBR", 'B', 61440, 860505, "Lisp interpreter (directory in lower case)") +
    heading("PD3:UNIX/SHELLS/") + row("ash.tar.Z", 'B', 83968, 891011, "Small Bourne-style shell") +
    row("rc-1.2.shar", 'A', 122880, 911203, "A shell with a C-like syntax") +
    heading("PD3:UNIX/NETWORK/") +
    row("kermit5a.tar.Z", 'B', 1048576, 920315, "Kermit file transfer, version 5A") +
    row("news-2.11.tar.Z", 'B', 2310144, 881130, "News software, release 2.11") +
    row("ping.c", 'A', 6144, 871201, "Blanks after commas are allowed") +
    // No closing quote: the description keeps the newline.
    row("NOQUOTE.TXT", 'A', 2048, 920101, "Description missing its closing quote\n") +
    row("BIGFILE.TAR", 'B', 123456789, 1992010199, "Numbers wider than their columns") +
    row("NEGATIVE.DAT", 'A', -42, -1, "Signed numbers") +
    // 0x10: length 0, then the type, date and description of the line before.
    row("HEX.DAT", 'A', 0, -1, "Signed numbers") +
    row("CRLF.TXT", 'A', 777, 920303, "This line ends in CR LF") + heading("") +
    row("ROOTFILE.TXT", 'A', 100, 900101, "Empty prefix and directory") +
    // The comment line supplies nothing and repeats the row.
    row("ROOTFILE.TXT", 'A', 100, 900101, "Empty prefix and directory") +
    heading("PD3:UNIX/NETWORK/") +
    // Ends at the date: the description of the line before.
    row("NO-DESC.TXT", 'A', 55, 920404, "Empty prefix and directory");

TEST(SampleIndex, ListsEveryLine) {
  const std::string index = sample_index();
  ASSERT_FALSE(index.empty()) << "examples/murvex.idx is missing";
  check_case({.name = "SampleIndex",
              .args = {"-f", "murvex.idx"},
              .stdin_kind = Stdin::kTerminal,
              .files = {{"murvex.idx", index}},
              .expected_stdout = kExpected});
}

}  // namespace
}  // namespace varlok::e2e
