// The line reader that stands between the settings file and the installed
// parser, called directly with the buffer sizes that parser builds may use.
//
// inih r55 to r61 read the same way in their default builds (INI_MAX_LINE
// 200, multi-line values, a byte-order mark skipped on line 1, inline ";"
// comments, no stop on the first error) but for one rule: up to r58 the
// bytes past a full buffer are parsed as a line of their own, while later
// releases throw them away up to the line feed, reading before their buffer
// (up to r61) when the reader then hands over an empty string. Lines that
// end in a line feed, stop a byte short of a full buffer and are never
// empty keep every release on the path they share.
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "app/ini_lines.h"
#include "test_support.h"

namespace {

struct lines_case {
	const char *name;
	int num;
	std::string text;
	std::vector<std::string> lines; // after the empty first one
};

// A name/value line of len bytes.
std::string
pair(size_t len)
{
	return "k=" + std::string(len - 2, 'v');
}

const std::string
blanks(size_t n)
{
	return std::string(n, ' ');
}

// What a value too long for the parser becomes: still too long for every
// text field.
const std::string stand_in = "k=" + std::string(100, 'x') + "\n";

const lines_case lines_cases[] = {
	// 200 is the buffer of the usual builds: 197 bytes and the line feed
	// fit with a byte to spare.
	{ "Fits", 200, pair(197) + "\n", { pair(197) + "\n" } },
	{ "OneOver", 200, pair(198) + "\n", { stand_in } },
	{ "FillsTheBuffer", 200, pair(199) + "\n", { stand_in } },
	{ "AsLongAsTheBuffer", 200, pair(200) + "\n", { stand_in } },
	{ "PieceWhoseBlanksLeaveFullBuffer", 200,
	    blanks(999 - 199) + pair(199) + "[mixer]\n",
	    { stand_in, "[mixer]\n" } },
	{ "NulAtTheBufferEnd", 200,
	    pair(199) + std::string(1, '\0') + "rest\n[mixer]\n",
	    { stand_in, "[mixer]\n" } },
	{ "TrailingBlanksLeaveFullBuffer", 200,
	    "[mixer]" + blanks(192) + "\nout=1\n", { "[mixer]\n", "out=1\n" } },
	{ "LastLineWithoutLineFeed", 200, "[mixer]\nout=1",
	    { "[mixer]\n", "out=1\n" } },
	{ "PieceOf999WithoutSeparator", 200,
	    std::string(999, 'a') + "[mixer]\n", { "\n", "[mixer]\n" } },
	{ "LongSectionNameMatchesNone", 200,
	    "[" + std::string(300, 's') + "]\n", { "[]\n" } },
	{ "LongNameSetsNothing", 200,
	    "phonehead" + blanks(40) + "x = 4 ;" + std::string(200, 'c') + "\n",
	    { "\n" } },
	{ "ColonBeforeEqualsSetsNothing", 200, "device:x = /dev/dsp\n",
	    { "\n" } },
	{ "CarriageReturnGoes", 200, "out = 1\r\n", { "out = 1\n" } },
	// Past a full buffer up to r58 reads a key: out=5 must not be one.
	{ "TailPastTheBufferSetsNothing", 200,
	    "k=" + std::string(195, 'v') + "out=5\n", { stand_in } },
	{ "IndentedLineContinuesNothing", 200, "k=1\n\tout=5\n",
	    { "k=1\n", "out=5\n" } },
	// Every release skips a mark on the parser's line 1 only, which is the
	// empty line, so the file's mark stays part of its first line.
	{ "ByteOrderMarkStaysText", 200, "\xEF\xBB\xBF[mixer]\n",
	    { "\xEF\xBB\xBF[mixer]\n" } },
	// A buffer small enough that a line of ours cannot be said in it: the
	// line sets nothing, a section matches none.
	{ "SmallFits", 16, pair(13) + "\n", { pair(13) + "\n" } },
	{ "SmallOneOver", 16, pair(14) + "\n", { "\n" } },
	{ "SmallFillsTheBuffer", 16, pair(15) + "\n", { "\n" } },
	{ "SmallSectionFits", 16, "[general]\n", { "[general]\n" } },
	{ "SmallSectionTooLong", 16, "[" + std::string(13, 's') + "]\n",
	    { "[]\n" } },
	{ "SmallNulAtTheBufferEnd", 16,
	    pair(15) + std::string(1, '\0') + "rest\n[mixer]\n",
	    { "\n", "[mixer]\n" } },
	{ "SmallPieceWhoseBlanksLeaveFullBuffer", 16,
	    blanks(999 - 15) + pair(15) + "[mixer]\n", { "\n", "[mixer]\n" } },
	{ "SmallestBuffer", 5, "[mixer]\nk=1\nk\n", { "[]\n", "\n", "k\n" } },
	{ "BufferTooSmallReadsNothing", 4, "k\n", {} },
	// A buffer larger than a piece: every piece is handed over whole.
	{ "LargePiece", 4096, pair(999) + "\n", { pair(999) + "\n", "\n" } },
	{ "LargeNulCutsPiece", 4096,
	    pair(500) + std::string(1, '\0') + "rest\n", { pair(500) + "\n" } },
};

void
PrintTo(const lines_case &c, std::ostream *os)
{
	*os << c.name;
}

class ini_lines : public testing::TestWithParam<lines_case> {};

TEST_P(ini_lines, EveryLineEndsAndFits)
{
	const lines_case &c = GetParam();
	std::string text = c.text;
	FILE *file = fmemopen(&text[0], text.size(), "r");
	ASSERT_NE(file, nullptr);
	line_reader reader = { file, false, 0 };
	std::vector<char> buffer((size_t)c.num + 1, '#');
	std::vector<std::string> lines;

	while (read_line(buffer.data(), c.num, &reader) != NULL) {
		std::string line = buffer.data();
		ASSERT_FALSE(line.empty()) << "an empty line";
		EXPECT_EQ(line.back(), '\n') << line;
		EXPECT_LT(line.size(), (size_t)c.num - 1) << line;
		EXPECT_TRUE(line == "\n" || !isspace((unsigned char)line[0]))
		    << line;
		EXPECT_EQ(buffer[(size_t)c.num], '#') << "written past num";
		lines.push_back(line);
	}
	fclose(file);
	EXPECT_EQ(reader.error, 0);
	if (c.num < 5) {
		EXPECT_EQ(lines, std::vector<std::string>{});
		return;
	}
	ASSERT_FALSE(lines.empty());
	EXPECT_EQ(lines[0], "\n");
	lines.erase(lines.begin());
	EXPECT_EQ(lines, c.lines);
}

INSTANTIATE_TEST_SUITE_P(, ini_lines, testing::ValuesIn(lines_cases),
    case_name());

} // namespace
