// Lexer helpers: the tag lines of weights files and the item reading of dump blocks.

#include <gtest/gtest.h>

#include "taMisc.h"

#include <cstring>
#include <sstream>

TEST(IoLex, ReadTagLines) {
  // In the last two rows a tag with no '>' gives TAG_NONE if its line ends first, but TAG_EOF if
  // the input does.
  struct Case {
    const char* in;
    taMisc::ReadTagStatus st;
    const char* tag;
    const char* val;
  } cases[] = {
      {"<Fmt TEXT>\n", taMisc::TAG_GOT, "Fmt", "TEXT"},
      {"</Lay>\n", taMisc::TAG_END, "Lay", ""},
      {"<Lay Hidden>\n", taMisc::TAG_GOT, "Lay", "Hidden"},
      {"<Un>\n", taMisc::TAG_GOT, "Un", ""},
      {"<Cg 2 Fm:Input>\n", taMisc::TAG_GOT, "Cg", "2 Fm:Input"},
      {"<UgUn 3 unit name>\n", taMisc::TAG_GOT, "UgUn", "3 unit name"},
      {"  \n\t<Cn 0>\n", taMisc::TAG_GOT, "Cn", "0"},          // white space and line ends first
      {"<Name >\n", taMisc::TAG_GOT, "Name", ""},               // an empty name
      {"", taMisc::TAG_EOF, "", ""},
      {"0.5\n", taMisc::TAG_NONE, "", ""},
      {"<Fmt TEXT\n>", taMisc::TAG_NONE, "", ""},               // no '>' on the line
      {"<Fmt TEXT", taMisc::TAG_EOF, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    std::istringstream is(c.in);
    // Start values that no row expects: a call that left tag or val untouched would fail on rows
    // such as "<Un>", where val must come back empty.
    taString tag = "x", val = "y";
    EXPECT_EQ(taMisc::read_tag(is, tag, val), c.st);
    // For TAG_NONE and TAG_EOF the outputs are not compared, so the empty strings in those rows
    // are fillers.
    if (c.st == taMisc::TAG_GOT || c.st == taMisc::TAG_END) {
      EXPECT_EQ(tag, c.tag);
      EXPECT_EQ(val, c.val);
    }
  }
}

TEST(IoLex, TagLineIsConsumedThroughItsLineEnd) {
  // binary records start right after the tag line, and a bias record is read as a line
  float w = 0.25f;
  // The length is passed because the bytes of 0.25f include zeros, which would end a C string
  // early.
  std::string bin(reinterpret_cast<const char*>(&w), 4);
  std::string text = "<Un>\n0.75\n<Cn 1>\n" + bin + "\n</Cn>\n</Un>\n";
  std::istringstream is(text);
  taString tag, val;
  ASSERT_EQ(taMisc::read_tag(is, tag, val), taMisc::TAG_GOT);
  taMisc::read_till_eol(is);
  EXPECT_EQ(taMisc::LexBuf, "0.75");
  ASSERT_EQ(taMisc::read_tag(is, tag, val), taMisc::TAG_GOT);
  EXPECT_EQ(val.toInt(), 1);
  float r = 0;
  // Reads the four bytes directly behind "<Cn 1>\n". Had read_tag left the line end in the stream,
  // r would be built from '\n' and three of the bytes.
  is.read(reinterpret_cast<char*>(&r), 4);
  EXPECT_EQ(r, 0.25f);
  // The '\n' after the binary value is still unread here; read_tag skips it as leading white
  // space.
  ASSERT_EQ(taMisc::read_tag(is, tag, val), taMisc::TAG_END);
  EXPECT_EQ(tag, "Cn");
  ASSERT_EQ(taMisc::read_tag(is, tag, val), taMisc::TAG_END);
  EXPECT_EQ(tag, "Un");
  EXPECT_EQ(taMisc::read_tag(is, tag, val), taMisc::TAG_EOF);
}

TEST(IoLex, ReadsAConnectionBlockItemByItem) {
  std::istringstream is("{ con_alloc = 0x10;\n  units = {0; 1; -1; };\n  wt = {0.5; \"a;b\"; };\n};");
  EXPECT_EQ(taMisc::read_till_lbracket(is), '{');
  EXPECT_EQ(taMisc::read_word(is), ' ');
  EXPECT_EQ(taMisc::LexBuf, "con_alloc");
  EXPECT_EQ(taMisc::skip_white(is), '=');
  EXPECT_EQ(taMisc::read_till_semi(is), ';');
  EXPECT_EQ(taMisc::LexBuf.trim().toInt(), 16);   // strtol base 0
  EXPECT_EQ(taMisc::read_word(is), ' ');
  EXPECT_EQ(taMisc::LexBuf, "units");
  EXPECT_EQ(taMisc::skip_white(is, true), '=');   // peek leaves it
  EXPECT_EQ(taMisc::skip_white(is), '=');
  EXPECT_EQ(taMisc::skip_white(is), '{');
  std::vector<int> units;
  int c;
  while ((c = taMisc::read_till_rb_or_semi(is)) == ';') units.push_back(taMisc::LexBuf.trim().toInt());
  EXPECT_EQ(c, '}');
  EXPECT_EQ(units, (std::vector<int>{0, 1, -1}));
  // Takes the ';' that closes "units = {...}", so that the next word read is "wt".
  EXPECT_EQ(taMisc::read_till_semi(is), ';');
  EXPECT_EQ(taMisc::read_word(is), ' ');
  EXPECT_EQ(taMisc::LexBuf, "wt");
  // an item to skip: past its end, quotes and nested braces included
  EXPECT_EQ(taMisc::skip_past_err(is), ';');
  // Nothing but a line end is left before the outer '}', which shows that the skip stopped at the
  // ';' behind the inner '}' and not at one inside the braces or quotes.
  EXPECT_EQ(taMisc::read_till_rbracket(is), '}');
  EXPECT_EQ(taMisc::LexBuf.trim(), "");
  EXPECT_EQ(taMisc::read_till_semi(is), ';');
  EXPECT_EQ(taMisc::skip_white(is), EOF);
  EXPECT_EQ(taMisc::read_till_semi(is), EOF);
}

TEST(IoLex, SkipPastErrStopsAtTheEnclosingBlock) {
  std::istringstream is("bad { x; y; } junk }; next");
  // The inner braces pair off, so the '}' reported is the unmatched one after "junk".
  EXPECT_EQ(taMisc::skip_past_err(is, true), '}');
  std::istringstream is2("bad { x; } junk }; next");
  EXPECT_EQ(taMisc::skip_past_err_rb(is2), '}');
  // EOF comes back because the input ends with the word; LexBuf is filled all the same, so a
  // caller can't take EOF to mean that nothing was read.
  EXPECT_EQ(taMisc::read_word(is2), EOF);
  EXPECT_EQ(taMisc::LexBuf, "next");
  std::istringstream is3("  word_1 2; ");
  EXPECT_EQ(taMisc::read_alnum(is3), ' ');
  EXPECT_EQ(taMisc::LexBuf, "word_1");
  std::istringstream is4("\"a \\\"q\\\"\\n\" rest");
  // Drops the opening quote, as read_till_end_quote starts inside the string. There an escaped
  // quote does not end the text, and \n turns into a line end.
  is4.get();
  EXPECT_EQ(taMisc::read_till_end_quote(is4), '"');
  EXPECT_EQ(taMisc::LexBuf, "a \"q\"\n");
}
