// The Markdown export read back by a CommonMark renderer: every day's text
// must come back exactly, as plain text and hard breaks, whatever Markdown
// would otherwise make of it.
#include <cmark.h>
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cli/export_formats.h"
#include "store/calendar.h"

namespace velmo::cli {
namespace {

using store::Date;

struct NodeFree {
  void operator()(cmark_node* node) const { cmark_node_free(node); }
};

std::string Literal(cmark_node* node) {
  const char* literal = cmark_node_get_literal(node);
  return literal ? literal : "";
}

std::string TypeName(cmark_node* node) { return cmark_node_get_type_string(node); }

// The characters a paragraph shows: its text and its hard breaks. Anything
// else in it (emphasis, a link, HTML, code, a soft break) is reported.
std::string ParagraphText(cmark_node* paragraph, std::string& unexpected) {
  std::string text;
  for (cmark_node* child = cmark_node_first_child(paragraph); child;
       child = cmark_node_next(child)) {
    switch (cmark_node_get_type(child)) {
      case CMARK_NODE_TEXT: text += Literal(child); break;
      case CMARK_NODE_LINEBREAK: text += '\n'; break;
      default: unexpected += TypeName(child) + " "; break;
    }
  }
  return text;
}

// Renders the export and checks the document against the days: the title
// heading, then for each day its heading, the line with the mood, and the
// text as one paragraph (none for an empty text).
void ExpectRendersBack(const std::vector<ExportDay>& days) {
  const ExportRange range{days.front().date, days.back().date};
  const std::string markdown = ExportAll(ExportFormat::kMarkdown, range, days, "Tage*buch_");
  std::unique_ptr<cmark_node, NodeFree> document(
      cmark_parse_document(markdown.data(), markdown.size(), CMARK_OPT_DEFAULT));
  ASSERT_TRUE(document);
  cmark_node* node = cmark_node_first_child(document.get());
  ASSERT_TRUE(node);
  ASSERT_EQ(cmark_node_get_type(node), CMARK_NODE_HEADING);
  EXPECT_EQ(cmark_node_get_heading_level(node), 1);
  std::string unexpected;
  EXPECT_EQ(ParagraphText(node, unexpected),
            "Tagebuch Tage*buch_: " + DateInWords(range.from) + " bis " + DateInWords(range.to));
  EXPECT_EQ(unexpected, "");
  node = cmark_node_next(node);
  for (const ExportDay& day : days) {
    SCOPED_TRACE("text: \"" + day.text + "\"");
    ASSERT_TRUE(node);
    ASSERT_EQ(cmark_node_get_type(node), CMARK_NODE_HEADING) << TypeName(node);
    EXPECT_EQ(cmark_node_get_heading_level(node), 2);
    EXPECT_EQ(ParagraphText(node, unexpected), DateInWords(day.date));
    node = cmark_node_next(node);
    ASSERT_TRUE(node);
    ASSERT_EQ(cmark_node_get_type(node), CMARK_NODE_PARAGRAPH);
    EXPECT_EQ(ParagraphText(node, unexpected).substr(0, 9), "Stimmung:");
    node = cmark_node_next(node);
    if (day.text.empty()) continue;
    ASSERT_TRUE(node);
    ASSERT_EQ(cmark_node_get_type(node), CMARK_NODE_PARAGRAPH) << TypeName(node);
    EXPECT_EQ(ParagraphText(node, unexpected), day.text);
    EXPECT_EQ(unexpected, "") << markdown;
    unexpected.clear();
    node = cmark_node_next(node);
  }
  EXPECT_FALSE(node) << TypeName(node);
}

std::vector<ExportDay> DaysWithTexts(const std::vector<std::string>& texts) {
  std::vector<ExportDay> days;
  Date date{1, 1, 1996};
  for (const std::string& text : texts) {
    days.push_back(ExportDay{date, 0, date, text});
    date = store::StepDate(date, 1, 0);
  }
  return days;
}

TEST(MarkdownRenderTest, WhatMarkdownWouldReadAsMarkupComesBackAsText) {
  ExpectRendersBack(DaysWithTexts({
      "# Keine Überschrift",
      "Das ist *wichtig* und _x_ und **fett** und __auch__.",
      "<b>fett</b> <!-- Kommentar --> &amp; &#65; &copy;",
      "1. kein Punkt\n2) auch keiner\n1234567890. lang",
      "- keine Liste\n+ keine\n* keine",
      "> kein Zitat",
      "---\n===\n***\n___\n- - -",
      "Zeile\n===",
      "Zeile\n---",
      "```\nkein Code\n```",
      "~~~\nauch nicht\n~~~",
      "    eingerückt, kein Code\n\tmit Tab",
      "`Code` und ``mehr``",
      "[Link](http://example.org) ![Bild](x.png) [ref]\n\n[ref]: http://example.org",
      "<http://example.org> und <a@b.de>",
      "Rückstrich \\ am Ende \\",
      "\\*schon maskiert\\*",
      "|a|b|\n|-|-|",
      "Zwei Leerzeichen am Ende  \nund danach",
      "   Leerzeichen vorn und hinten   ",
      "\t",
      " ",
  }));
}

TEST(MarkdownRenderTest, EveryLineBreakIsKept) {
  ExpectRendersBack(DaysWithTexts({
      "eine\nzwei\ndrei",
      "Absatz\n\nnoch einer\n\n\n\ndrei Leerzeilen davor",
      "\nbeginnt mit einer Leerzeile",
      "endet mit einem Zeilenende\n",
      "endet mit zweien\n\n",
      "\n",
      "\n\n\n",
      "CR\rallein und CR LF\r\n",
      "Steuerzeichen \x01\x1b\x7f und Tab\tinnen",
      "Umlaute äöüß ÄÖÜ und ½ ±",
  }));
}

TEST(MarkdownRenderTest, RandomTextsOfMarkupCharactersComeBack) {
  // Texts drawn from the characters that Markdown gives meaning to, at the
  // places where they have it; the seed is fixed so that a fault repeats.
  const std::vector<std::string> pieces = {
      "#", "##", " ", "  ", "    ", "\t", "\n", "\n\n", "*", "**", "_", "-", "+", "=",
      "1.", "7)", ">", "<", "<b>", "</i>", "&", "&amp;", "&#9;", "\\", "`", "```", "~~~",
      "[", "]", "(", ")", "!", "|", ":", "\"", "'", "a", "Wort", "ä", "ß", "\r", "http://x.de",
  };
  std::mt19937 random(18);
  std::vector<std::string> texts;
  for (int i = 0; i < 400; ++i) {
    std::string text;
    const int count = static_cast<int>(random() % 24);
    for (int piece = 0; piece < count; ++piece) text += pieces[random() % pieces.size()];
    texts.push_back(text);
  }
  ExpectRendersBack(DaysWithTexts(texts));
}

}  // namespace
}  // namespace velmo::cli
