/*
 * Tests the story file functions and their command-line tool against bytes written out by hand.
 * Small helpers turn readable Hebrew into stored lines, in which 0xFE marks a header and CR LF
 * ends the line. Stored bytes go through the splitter to the checker; typed source goes through
 * the builder, and the dump is tested as the way back from stored lines to source. The bundled
 * stories pass through the same functions as the made-up files. The last test runs the tool
 * through the shell and judges it by its exit codes and the file it leaves.
 */
#include "story_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "ui/visual_order.h"

namespace {

// A file that cannot be opened reads as an empty string and raises no error, so a caller learns of
// it only by comparing the bytes.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Story file lines in stored form, each ended by CR LF.
std::string File(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& line : lines) out += line + "\r\n";
  return out;
}
// The count is text rather than a number so that a test can pass one the checker must refuse, such
// as "1 " with a trailing blank. The six blanks after the second mark are skipped when the count
// is read, so it starts at the seventh character after that mark.
std::string Topic(const std::string& title, const std::string& count) {
  return "\xFE" + Heb(title) + "\xFE      " + count;
}
// The second mark is what introduces the title. A passage without one is just 0xFE and P, which
// the tests that need it write out themselves.
std::string Passage(const std::string& title) {
  return "\xFEP\xFE" + Heb(title);
}
std::string Line(const std::string& text) {
  return Heb(text);
}

// A passage that every completion type finds something to hide in.
const std::string kGood = "הילד הלך לבית הספר.";

// Lines are numbered from 1 in file order, so a test finds the line of a fault by counting the
// entries it gave to File.
CheckReport Check(const std::string& file) {
  return CheckStoryLines(SplitStoryLines(file));
}

// Catches an edit to one of the two data files without the other. The build result stays in
// memory, so a mismatch changes neither file.
TEST(BundledStories, TheSourceBuildsToTheCommittedFile) {
  const std::string source = ReadBytes(ZIMRONA_SOURCE_DIR "/data/stories.txt");
  const std::string committed = ReadBytes(ZIMRONA_SOURCE_DIR "/data/stories.dat");
  const BuildResult built = BuildStoryFile(source);
  EXPECT_TRUE(built.errors.empty());
  EXPECT_EQ(built.bytes, committed) << "rebuild data/stories.dat from data/stories.txt";
}

TEST(BundledStories, HaveNoFaultsAndSixTopicsOfNineTitledPassages) {
  const auto lines = SplitStoryLines(ReadBytes(ZIMRONA_SOURCE_DIR "/data/stories.dat"));
  const CheckReport report = CheckStoryLines(lines);
  // Reports each fault with its own line and message, which says more than a check that the list
  // is empty.
  for (const auto& f : report.faults) ADD_FAILURE() << f.line << ": " << f.message;
  const auto topics = StoryTitles(lines);
  // An assertion, because the indexes below would run past the end of a shorter list.
  ASSERT_EQ(topics.size(), 6U);
  // The help's page names the first three: nature, science and technology, stories.
  EXPECT_EQ(topics[0].title, "טבע");
  EXPECT_EQ(topics[1].title, "מדע וטכנולוגיה");
  EXPECT_EQ(topics[2].title, "סיפורים");
  for (const auto& topic : topics) {
    EXPECT_FALSE(topic.title.empty());
    ASSERT_EQ(topic.passages.size(), 9U) << topic.title;
    for (const auto& title : topic.passages) EXPECT_FALSE(title.empty()) << topic.title;
  }
}

// The text has to survive the way from stored visual order to typed reading order and back without
// losing a byte.
TEST(BundledStories, DumpThenBuildGivesTheSameBytes) {
  const std::string committed = ReadBytes(ZIMRONA_SOURCE_DIR "/data/stories.dat");
  const BuildResult again = BuildStoryFile(DumpStoryFile(SplitStoryLines(committed)));
  EXPECT_TRUE(again.errors.empty());
  EXPECT_EQ(again.bytes, committed);
}

TEST(SplitStoryLines, ReadsLinesAsTheGameDoes) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> lines;
  };
  // A line ends at CR, and one LF right after it belongs to that end. In "a\r\n\nb" the second LF
  // therefore opens the next line, which gives "a" and "\nb". A line end at the end of the file
  // adds no empty line. The Ctrl-Z text is made of two literals because a hex escape takes in
  // every hex digit after it, and e and f are such digits.
  const Case cases[] = {
      {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"CR alone", "ab\rcd\r", {"ab", "cd"}},
      {"no end on the last line", "ab\r\ncd", {"ab", "cd"}},
      {"LF without CR stays in the line", "a\nb\r\n", {"a\nb"}},
      {"only one LF after CR is skipped", "a\r\n\nb", {"a", "\nb"}},
      {"empty lines count", "\r\n\r\nx", {"", "", "x"}},
      {"Ctrl-Z ends the file",
       "ab\r\ncd\x1A"
       "ef\r\n",
       {"ab", "cd"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    for (const auto& line : SplitStoryLines(c.file)) got.push_back(line.bytes);
    EXPECT_EQ(got, c.lines) << c.name;
  }
}

TEST(SplitStoryLines, KeepsTheFirst255CharactersAndTheFullLength) {
  const auto lines = SplitStoryLines(std::string(300, 'x') + "\r\nnext");
  ASSERT_EQ(lines.size(), 2U);
  EXPECT_EQ(lines[0].bytes, std::string(255, 'x'));
  EXPECT_EQ(lines[0].length, 300U);
  EXPECT_EQ(lines[1].bytes, "next");
  EXPECT_EQ(lines[1].number, 2);
}

TEST(NotAStoryFile, TellsWhatTheFileIsInstead) {
  struct Case {
    const char* name;
    std::string file;
    const char* reason;  // part of the message; empty when it may be a story file
  };
  // The binary case gives its length of 4 because a string made from a plain literal would stop at
  // the NUL it is meant to hold. The unbuilt source is recognised by its UTF-8 letters and gets
  // that reason rather than the one about a missing topic header.
  const Case cases[] = {
      {"empty", "", "empty"},
      {"binary", std::string("\xFE\x41\x00\x01", 4), "NUL"},
      {"source not built", "@topic \xD7\x98\xD7\x91\xD7\xA2\n", "UTF-8"},
      {"no topic header", "just some text\r\n\xFEP\r\n", "no topic header"},
      {"story file", File({Topic("טבע", "1"), Passage("גשם"), Line(kGood)}), ""},
  };
  for (const auto& c : cases) {
    const std::string why = NotAStoryFile(c.file);
    // An empty reason needs its own comparison: searching for an empty text succeeds in any
    // message, so the search below would accept a refusal.
    if (*c.reason == '\0') {
      EXPECT_EQ(why, "") << c.name;
    } else {
      EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    }
  }
}

// The blank line counts among the 7 lines but not among the 3 text lines, and a single topic is
// named in the singular.
TEST(CheckStoryLines, AGoodFileHasNoFaultsAndItsSummary) {
  const CheckReport report = Check(File({Topic("טבע", "2"), Passage("גשם"), Line(kGood),
                                         Line(kGood), "", Passage("שמש"), Line(kGood)}));
  EXPECT_TRUE(report.faults.empty());
  EXPECT_EQ(CheckSummary(report), "1 topic, 2 passages, 3 text lines in 7 lines");
}

TEST(CheckStoryLines, FindsEachFaultOnItsLine) {
  std::vector<std::string> many_topics;
  for (int t = 1; t <= 21; ++t) {
    many_topics.push_back(Topic("נושא", "1"));
    many_topics.push_back(Passage("קטע"));
    many_topics.push_back(Line(kGood));
  }
  std::vector<std::string> many_passages = {Topic("נושא", "20")};
  for (int p = 1; p <= 21; ++p) {
    many_passages.push_back(Passage("קטע"));
    many_passages.push_back(Line(kGood));
  }
  std::vector<std::string> long_passage = {Topic("נושא", "1"), Passage("קטע")};
  for (int i = 1; i <= 11; ++i) long_passage.push_back(Line(kGood));
  std::vector<std::string> long_file = {Topic("נושא", "1"), Passage("קטע"), Line(kGood)};
  // Pads with empty lines to one more than the limit of 1500. The case expects a single fault, so
  // the padding must not bring faults of its own, such as too many lines in the passage.
  long_file.resize(1501, "");
  const std::string forty_one = Line("אבג דהו זחט יכל מנס עפצ קרש תאב גדה וזח ט");
  const std::string sixty_one =
      Line(std::string("אבג דהו זחט יכל מנס עפצ קרש תאב גדה וזח ") + "טיכ למנ סעפ צקר שתא ב");
  // Makes sure that the samples are one character over the limits of 40 and 60. A slip in typing
  // them would otherwise look like an error in the checker.
  ASSERT_EQ(forty_one.size(), 41U);
  ASSERT_EQ(sixty_one.size(), 61U);
  // One repeated letter reads the same in both directions, so the stored title and the typed one
  // below differ only in their encoding: 0x80 in the file, UTF-8 in the message.
  const std::string long_title(41, '\x80');
  std::string long_title_read;  // the title as the teacher typed it
  for (int i = 0; i < 41; ++i) long_title_read += "א";

  struct Case {
    const char* name;
    std::string file;
    int line;
    std::string message;  // part of the finding on that line
    // The exact number of faults in the whole report, so a case also fails when its line draws an
    // extra finding.
    std::size_t faults = 1;
  };
  // Each file is sound apart from the fault its name gives, so that no other finding hides it. In
  // "line over 255" the line has 256 blanks and then an x: the 255 characters that are kept are
  // all blank, so the limits of 40 and 60 have nothing to report, and the one finding is about the
  // cut.
  const Case cases[] = {
      {"count above the passages", File({Topic("טבע", "2"), Passage("א"), Line(kGood)}), 1,
       "says 2 passages, but 1 follow"},
      {"count below the passages",
       File({Topic("טבע", "1"), Passage("א"), Line(kGood), Passage("ב"), Line(kGood)}), 1,
       "says 1 passages, but 2 follow"},
      {"topic without passages",
       File({Topic("טבע", "0"), Topic("מדע", "1"), Passage("א"), Line(kGood)}), 1,
       "has no passages: a pupil who picks it cannot start"},
      {"last line a topic without passages",
       File({Topic("טבע", "1"), Passage("א"), Line(kGood), Topic("מדע", "0")}), 4, "ERROR!"},
      {"unreadable count", File({Topic("טבע", "1 "), Passage("א"), Line(kGood)}), 1,
       "not a whole number"},
      {"more than 20 topics", File(many_topics), 61, "more than 20 topics"},
      // Twenty-one passages cannot agree with a count of 20 or less.
      {"more than 20 passages", File(many_passages), 42, "more than 20 passages", 2},
      // The faults quote the text in reading order, as the teacher typed it.
      {"more than 10 lines", File(long_passage), 13,
       "passage 1 of topic 1 \"קטע\" has more than 10 lines: the game loads only 10, not \"" +
           kGood + "\""},
      {"line over 40", File({Topic("טבע", "1"), Passage("א"), forty_one}), 3,
       "shows only 40: \"אבג דהו זחט יכל מנס עפצ קרש תאב גדה וזח ט\""},
      {"line over 60", File({Topic("טבע", "1"), Passage("א"), sixty_one}), 3, "keeps 60"},
      {"line over 255",
       File({Topic("טבע", "1"), Passage("א"), Line(kGood), " " + std::string(255, ' ') + "x"}), 4,
       "first 255"},
      {"topic title over 40",
       File({"\xFE" + long_title + "\xFE      1", Passage("א"), Line(kGood)}), 1,
       "topic title of 41 characters: the game keeps only 40: \"" + long_title_read + "\""},
      {"passage title over 40", File({Topic("טבע", "1"), "\xFEP\xFE" + long_title, Line(kGood)}), 2,
       "passage title of 41"},
      {"topic without a title", File({"\xFE\xFE      1", Passage("א"), Line(kGood)}), 1,
       "without a title"},
      {"hidden mark in the text", File({Topic("טבע", "1"), Passage("א"), Line(kGood) + "\x16"}), 3,
       "0x16"},
      {"control byte", File({Topic("טבע", "1"), Passage("א"), Line(kGood) + "\t"}), 3,
       "control byte 0x09"},
      {"header with leading blanks",
       File({Topic("טבע", "1"), Passage("א"), Line(kGood),
             "  \xFEP\xFE"
             "x",
             Line(kGood)}),
       4, "leading blanks"},
      {"passage without text", File({Topic("טבע", "1"), Passage("א"), "", "   "}), 2,
       "has no text"},
      {"no letter at all", File({Topic("טבע", "1"), Passage("א"), "12 34.", "..."}), 2,
       "no letter to hide"},
      {"passage without a title named by its first line",
       File({Topic("טבע", "1"), "\xFEP", Line("12 34."), "..."}), 2,
       "passage 1 of topic 1 (beginning \"12 34.\") has no letter to hide"},
      {"more than 1500 lines", File(long_file), 1501, "first 1500"},
  };
  for (const auto& c : cases) {
    const CheckReport report = Check(c.file);
    std::string all;
    bool found = false;
    for (const auto& f : report.faults) {
      all += std::to_string(f.line) + ": " + f.message + "\n";
      // Line and text must match in the same finding; a right message on a wrong line does not
      // count.
      found = found || (f.line == c.line && f.message.find(c.message) != std::string::npos);
    }
    EXPECT_EQ(report.faults.size(), c.faults) << c.name << "\n" << all;
    EXPECT_TRUE(found) << c.name << "\n" << all;
  }
}

TEST(CheckStoryLines, NamesEveryCompletionTypeThatHidesNothing) {
  // One-letter words: nothing inside a word, nothing before a last letter, nothing after a first.
  const CheckReport report = Check(File({Topic("טבע", "1"), Passage("אותיות"), Line("ו ב ל ה.")}));
  std::vector<std::string> types;
  for (const auto& f : report.faults) {
    EXPECT_EQ(f.line, 2);
    const auto at = f.message.find("completion type ");
    ASSERT_NE(at, std::string::npos) << f.message;
    // The searched words are 16 characters long, so this takes the single digit after them.
    types.push_back(f.message.substr(at + 16, 1));
  }
  // Comparing the whole list also fixes the order and shows that each type is reported once.
  EXPECT_EQ(types, (std::vector<std::string>{"3", "4", "6"}));
}

TEST(BuildStoryFile, WritesHeadersAndVisualOrderWithCrLf) {
  // Holds the awkward forms together: a byte order mark before a note, CR LF beside plain LF,
  // blanks around a title, a passage without a title, an escaped @ and a raw line in which the
  // black square stands for the header mark.
  const std::string source =
      "\xEF\xBB\xBF# a note\r\n"
      "@topic  טבע \n"
      "@passage גשם\n"
      "יורד גשם (הרבה).\n"
      "\n"
      "@passage\n"
      "\\@ שם\n"
      "@raw \xE2\x96\xA0P7\xE2\x96\xA0x\n";
  const BuildResult built = BuildStoryFile(source);
  ASSERT_TRUE(built.errors.empty()) << built.errors[0].message;
  // The topic's count of 3 is worked out by the builder and includes the raw passage header.
  // Hebrew runs are reversed and brackets mirrored: the typed "(הרבה)." is stored beginning with
  // the full stop, and its opening bracket byte is again "(" because the closing one was turned
  // round.
  const std::string expected =
      "\xFE\x92\x81\x88\xFE      3\r\n"
      "\xFEP\xFE\x8D\x99\x82\r\n"
      ".(\x84\x81\x98\x84) \x8D\x99\x82 \x83\x98\x85\x89\r\n"
      "\r\n"
      "\xFEP\r\n"
      "\x8D\x99 @\r\n"
      "\xFEP7\xFEx\r\n";
  EXPECT_EQ(built.bytes, expected);
  EXPECT_EQ(built.source_lines, (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
}

TEST(BuildStoryFile, RefusesWhatItCannotStore) {
  struct Case {
    const char* name;
    std::string source;
    int line;
    const char* message;
  };
  // Some titles and lines are refused only for what they become once stored. In "מדע PC" the Latin
  // letters end up at the left, so the stored line would begin with 0xFE and P, which is how a
  // passage header begins. The arrow would become 0x1A, the byte that ends the file.
  const Case cases[] = {
      {"unknown marker", "@topic א\n@pasage ב\n", 2, "unknown marker"},
      {"vowel point", "@topic א\n@passage ב\nשלום \xD7\xA9\xD6\xB8\n", 3, "U+05B8"},
      {"the line quoted as typed", "@topic א\n@passage ב\nשלום \xD7\xA9\xD6\xB8\n", 3,
       "the vowel point U+05B8 \"\xD6\xB8\" cannot be shown by the game (a word processor "
       "leaves such marks in pasted text): take it out: \"שלום \xD7\xA9\xD6\xB8\""},
      {"cantillation mark", "@topic א\n@passage ב\nשלום\xD6\x91\n", 3, "cantillation mark U+0591"},
      {"direction mark", "@topic א\n@passage ב\n\xE2\x80\x8Fשלום\n", 3, "direction mark U+200F"},
      {"another character", "@topic א\n@passage ב\nשלום \xE2\x80\x94\n", 3,
       "U+2014 \"\xE2\x80\x94\" is not in the game's character set (vowel points, curly quotes "
       "and long dashes are not; use plain letters, ' \" and -): \"שלום \xE2\x80\x94\""},
      {"not UTF-8", "@topic א\n\xFF\xFE\n", 2, "not valid UTF-8"},
      {"arrow that would end the file", "@topic א\n\xE2\x86\x92\n", 2, "0x1A"},
      {"topic without a title", "@topic   \n", 1, "needs a title"},
      {"header mark in a title", "@topic \xE2\x96\xA0\n", 1, "header mark"},
      {"topic title read as a passage header", "@topic א\n@topic מדע PC\n", 2,
       "read as a passage header"},
      {"text read as a header", "@topic א\nx \xE2\x96\xA0\n", 2,
       "read as a header; use @topic or @passage: \"x \xE2\x96\xA0\""},
      // What would act on the teacher's terminal is quoted as "?".
      {"terminal bytes in a quoted line", "@topic א\n\x1B]0;x\x07 \xE2\x80\x9C\n", 2,
       ": \"?]0;x? \xE2\x80\x9C\""},
      {"terminal bytes in a marker", "@topic א\n@\x1B[31mx\n", 2, "unknown marker \"@?[31mx\""},
  };
  for (const auto& c : cases) {
    const BuildResult built = BuildStoryFile(c.source);
    // Each source has one bad line and must give one error, even where that line holds several
    // characters that cannot be stored. The assertion also guards errors[0] below.
    ASSERT_EQ(built.errors.size(), 1U) << c.name;
    EXPECT_EQ(built.errors[0].line, c.line) << c.name;
    EXPECT_NE(built.errors[0].message.find(c.message), std::string::npos)
        << c.name << ": " << built.errors[0].message;
  }
}

TEST(DumpStoryFile, RoundTripsLinesTheSimpleFormsCannotSay) {
  struct Case {
    const char* name;
    std::string file;
  };
  // Here the simple markers would change the bytes. With @topic the builder would count the
  // passages and write 1 where the file says 5, and it would trim the blanks around a title. Text
  // that begins like a marker or a note has to come back as text.
  const Case cases[] = {
      {"count that disagrees", File({Topic("טבע", "5"), Passage("א"), Line(kGood)})},
      {"other six skipped characters", File({"\xFE\x80\xFE"
                                             "abcdef1",
                                             Passage("א")})},
      {"passage header with digits", File({Topic("טבע", "1"), "\xFEP7\xFE\x80"})},
      {"passage header with an empty title", File({Topic("טבע", "1"), "\xFEP\xFE"})},
      {"passage title holding the header mark", File({Topic("טבע", "1"), "\xFEP\xFE\x80\xFE\x81"})},
      {"text that begins with a marker",
       File({Topic("טבע", "0"), Line("@ זה"), Line("# ב"), Line("\\ ג")})},
      {"header with leading blanks", File({Topic("טבע", "0"), "  \xFEP", "\xFE"})},
      {"lines before the first topic", File({"x", "", Topic("טבע", "0")})},
      {"title with blanks at its ends", File({Topic(" טבע ", "0")})},
      {"control bytes and LF", File({Topic("טבע", "0"), "a\nb\x16\x01"})},
  };
  for (const auto& c : cases) {
    const std::string source = DumpStoryFile(SplitStoryLines(c.file));
    const BuildResult built = BuildStoryFile(source);
    EXPECT_TRUE(built.errors.empty()) << c.name << "\n" << source;
    // Compares bytes and not the source text, so the dump is free to choose how it writes a line
    // as long as the builder restores it.
    EXPECT_EQ(built.bytes, c.file) << c.name << "\n" << source;
  }
}

// The program itself, as a teacher runs it: exit codes and no crash on bad input.
TEST(StoriesTool, ExitsWithAClearCodeOnEveryKindOfInput) {
  const TempFolder temp;
  const std::filesystem::path folder = temp.path();
  // The stream is a temporary that closes at the end of its statement, so the bytes are on disk
  // before the tool is started.
  auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
    return (folder / name).string();
  };
  const std::string good = write("good.dat", File({Topic("טבע", "1"), Passage("א"), Line(kGood)}));
  const std::string faulty = write("bad.dat", File({Topic("טבע", "2"), Passage("א"), Line(kGood)}));
  const std::string binary = write("binary.dat", std::string("\x7F"
                                                             "ELF\x00\x00",
                                                             6));
  const std::string source = write("source.txt", "@topic טבע\n@passage א\n" + kGood + "\n");
  const std::string built = (folder / "built.dat").string();
  const std::string quiet = " >/dev/null 2>&1";
  struct Case {
    std::string arguments;
    int exit_code;
  };
  // The codes sort the outcomes: 0 for success, 1 for input that was read but has faults, 2 for
  // input of the wrong kind, a path that cannot be read or an unknown command. The source file
  // gets 2 from check because it is UTF-8 text and not a stored file.
  const Case cases[] = {
      {"check " + good, 0},
      {"check " + faulty, 1},
      {"check " + binary, 2},
      {"check " + source, 2},
      {"check " + (folder / "missing.dat").string(), 2},
      {"check " + folder.string(), 2},
      {"dump " + folder.string(), 2},
      {"build " + folder.string() + " -o " + built, 2},
      {"dump " + binary, 2},
      {"dump " + good, 0},
      {"build " + source + " -o " + built, 0},
      {"build " + faulty + " -o " + built, 1},  // code page 862 is not UTF-8
      {"frobnicate", 2},
  };
  for (const auto& c : cases) {
    // The shell splits this line at blanks and the paths are not quoted, so the temporary folder's
    // path must not contain any.
    const int status = std::system((ZIMRONA_STORIES_TOOL " " + c.arguments + quiet).c_str());
    // The exit code has a meaning only if the process ended by itself, so this comes before
    // WEXITSTATUS.
    ASSERT_TRUE(WIFEXITED(status)) << c.arguments;
    EXPECT_EQ(WEXITSTATUS(status), c.exit_code) << c.arguments;
  }
  // The refused build of bad.dat ran after the good one with the same output path, so equal bytes
  // also show that a failed build leaves an earlier result alone.
  EXPECT_EQ(ReadBytes(built), ReadBytes(good));
}

}  // namespace
