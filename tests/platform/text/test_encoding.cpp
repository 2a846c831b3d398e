/*
 * Tests the text encoding helpers: encode and decode for each Encoding, with and without a byte
 * order mark, and BOM detection. It also tests the ANSI code-page helpers toAnsi, fromAnsi and
 * isAnsiLeadByte, and the mapping from option numbers to Encoding.
 */
#include <gtest/gtest.h>

#include "platform/text/encoding.h"

using namespace kx::text;

namespace {
// The sample mixes ASCII, double-byte text, half-width kana, symbols, tab, CR LF, and '+', '-' and
// '&', which UTF-7 treats specially. A round trip therefore exercises most code paths.
const QString kSample = QStringLiteral("SELECT * FROM 社員 WHERE 名前 = 'ｱｲｳ' -- ～①\t\r\n+-&");
}

TEST(Encoding, RoundTripEveryEncodingWithAndWithoutBom) {
  for (Encoding e : {Encoding::Ansi, Encoding::Utf7, Encoding::Utf8, Encoding::Utf16LE, Encoding::Utf16BE}) {
    for (bool bom : {false, true}) {
      const QByteArray bytes = encode(kSample, e, bom);
      EXPECT_EQ(decode(bytes, e), kSample) << int(e) << " bom=" << bom;
      // Ansi writes no mark, so detection is checked only for the Unicode encodings.
      if (bom && e != Encoding::Ansi) {
        // The mark alone names the encoding, whatever the caller assumed.
        EXPECT_EQ(decode(bytes, Encoding::Ansi), kSample) << int(e);
        Encoding found;
        ASSERT_TRUE(detectBom(bytes, &found)) << int(e);
        EXPECT_EQ(found, e);
      }
      if (!bom) {
        EXPECT_FALSE(detectBom(bytes, nullptr)) << int(e);
      }
    }
  }
}

TEST(Encoding, KnownBytes) {
  EXPECT_EQ(encode(QStringLiteral("表"), Encoding::Ansi), QByteArray("\x95\x5C"));
  EXPECT_EQ(encode(QStringLiteral("ｱ"), Encoding::Ansi), QByteArray("\xB1"));
  EXPECT_EQ(encode(QStringLiteral("～"), Encoding::Ansi), QByteArray("\x81\x60"));
  EXPECT_EQ(encode(QStringLiteral("A"), Encoding::Utf16LE, true), QByteArray("\xFF\xFE" "A\0", 4));
  EXPECT_EQ(encode(QStringLiteral("A"), Encoding::Utf16BE, false), QByteArray("\0A", 2));
  EXPECT_EQ(encode(QStringLiteral("A"), Encoding::Utf8, true), QByteArray("\xEF\xBB\xBF" "A"));
  EXPECT_EQ(encode(QStringLiteral("Hi Mom -☺-."), Encoding::Utf7), QByteArray("Hi Mom -+Jjo--."));
  // Optional direct characters may come either way; both forms read back.
  EXPECT_EQ(decode(QByteArray("Hi Mom -+Jjo--!"), Encoding::Utf7), QStringLiteral("Hi Mom -☺-!"));
  EXPECT_EQ(decode(QByteArray("Hi Mom -+Jjo--+ACE-"), Encoding::Utf7), QStringLiteral("Hi Mom -☺-!"));
  EXPECT_EQ(decode(QByteArray("A+ImIDkQ."), Encoding::Utf7), QStringLiteral("A≢Α."));
  // With a mark requested, UTF-7 output also starts with its mark.
  EXPECT_TRUE(encode(QStringLiteral("A"), Encoding::Utf7, true).startsWith("+/v8"));
}

// A character missing from the code page becomes '?' and clears *lossless. A fully mapped string
// sets the flag back to true, so it is written on every call.
TEST(Encoding, AnsiReplacesWhatTheCodePageLacks) {
  bool lossless = true;
  EXPECT_EQ(toAnsi(QStringLiteral("a😀b한"), &lossless), QByteArray("a?b?"));
  EXPECT_FALSE(lossless);
  EXPECT_EQ(toAnsi(QStringLiteral("ab表"), &lossless), QByteArray("ab\x95\x5C"));
  EXPECT_TRUE(lossless);
  // A lone lead byte at the end and an invalid pair decode without losing the rest.
  EXPECT_EQ(fromAnsi(QByteArray("A\x95")), QStringLiteral("A") + QChar(0xFFFD));
  EXPECT_EQ(fromAnsi(QByteArray("A\xFF" "B")), QStringLiteral("A") + QChar(0xFFFD) + QStringLiteral("B"));
}

TEST(Encoding, LeadBytesAndOptionNumbers) {
  EXPECT_TRUE(isAnsiLeadByte(0x81));
  EXPECT_TRUE(isAnsiLeadByte(0xE0));
  EXPECT_FALSE(isAnsiLeadByte(0xA0));
  EXPECT_FALSE(isAnsiLeadByte(0xB1));  // half-width katakana is one byte
  // Option numbers 0 to 4 pick the five encodings in order, and anything outside that range falls
  // back to Ansi.
  EXPECT_EQ(encodingFromOption(0), Encoding::Ansi);
  EXPECT_EQ(encodingFromOption(1), Encoding::Utf7);
  EXPECT_EQ(encodingFromOption(2), Encoding::Utf8);
  EXPECT_EQ(encodingFromOption(3), Encoding::Utf16LE);
  EXPECT_EQ(encodingFromOption(4), Encoding::Utf16BE);
  EXPECT_EQ(encodingFromOption(5), Encoding::Ansi);
  EXPECT_EQ(encodingFromOption(-1), Encoding::Ansi);
}

// Empty input gives empty output in both directions, even when the encoding could add a mark.
TEST(Encoding, EmptyTexts) {
  for (Encoding e : {Encoding::Ansi, Encoding::Utf7, Encoding::Utf8, Encoding::Utf16LE, Encoding::Utf16BE}) {
    EXPECT_TRUE(encode(QString(), e).isEmpty());
    EXPECT_TRUE(decode(QByteArray(), e).isEmpty());
  }
}
