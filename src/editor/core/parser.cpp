/*
 * Splits one screen row into highlighting tokens. TSchemeParser keeps a cursor FP and two tables
 * of member-function pointers. FMethodTable picks a scanner by the first code unit, and every unit
 * from 255 up shares one slot. FTokenMethodTable picks a scanner by token kind when a token
 * continues from the previous row. NewData loads the row with the state carried from the row
 * before. Each NextToken call skips blanks and scans one token. LastTokenBracket runs that loop
 * over a row to work out the state handed to the next row. TEditorParser adds scheme-driven
 * matches ahead of the table dispatch and maps the current token to a scheme colour.
 */
#include "editor/core/parser.h"

#include "editor/core/editchars.h"
#include "editor/core/scheme.h"

namespace kx {
namespace {

// Word characters are ASCII letters, digits and underscore only.
bool ParserIsWordChar(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'_' || (c >= u'a' && c <= u'z');
}
bool ParserIsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool ParserIsHexDigit(char16_t c) {
  return ParserIsDigit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}
bool ParserIsMailChar(char16_t c) {
  if (c >= 0x100) return false;
  if (ParserIsWordChar(c)) return true;
  switch (c) {
    case u'!': case u'$': case u'%': case u'&': case u'*': case u',': case u'-': case u'.':
    case u'/': case u';': case u'=': case u'?': case u'@': case u'^': case u'~':
      return true;
    default:
      return false;
  }
}
bool ParserIsUrlChar(char16_t c) {
  if (c >= 0x100) return false;
  if (ParserIsWordChar(c)) return true;
  switch (c) {
    case u'#': case u'%': case u'&': case u'+': case u'-': case u'.': case u'/': case u':':
    case u'=': case u'?': case u'~':
      return true;
    default:
      return false;
  }
}
// Digits here run from 1 to 9; '0' is not included.
bool ParserIsStatsPackChar(char16_t c) {
  return c == u'(' || c == u')' || c == u'-' || (c >= u'1' && c <= u'9') || (c >= u'A' && c <= u'Z') ||
         (c >= u'a' && c <= u'z');
}

}  // namespace

TSchemeParser::TSchemeParser(const TEditorScheme* scheme) : FScheme(scheme) {
  // The base tables are built here. TEditorParser's constructor then calls its own BuildScanTables
  // to overwrite its entries.
  TSchemeParser::BuildScanTables();
  if (FScheme) {
    const auto& b = FScheme->Brackets();
    for (int i = 0; i < b.Count(); ++i) {
      const QString& l = b.Item(i)->LeftBracket;
      // Only left brackets whose first unit is below 256 are recorded here. MatchLeftBracket uses
      // this to reject most positions with one lookup, and checks a position in full when its unit
      // is 256 or above.
      if (!l.isEmpty() && l[0].unicode() < 256) FBracketStarts[l[0].unicode()] = true;
    }
  }
}

void TSchemeParser::BuildScanTables() {
  // Every unit without an entry of its own scans as a one-unit symbol.
  for (int c = 0; c < 256; ++c) FMethodTable[c] = &TSchemeParser::ScanSymbol;
  FMethodTable[0] = &TSchemeParser::ScanNull;
  FMethodTable[9] = &TSchemeParser::ScanTab;
  FMethodTable[10] = &TSchemeParser::ScanLineFeed;
  FMethodTable[13] = &TSchemeParser::ScanCarriageReturn;
  for (int c = '0'; c <= '9'; ++c) FMethodTable[c] = &TSchemeParser::ScanNumber;
  for (int c = 'A'; c <= 'Z'; ++c) FMethodTable[c] = &TSchemeParser::ScanAnk;
  for (int c = 'a'; c <= 'z'; ++c) FMethodTable[c] = &TSchemeParser::ScanAnk;
  FMethodTable['_'] = &TSchemeParser::ScanAnk;
  FMethodTable[255] = &TSchemeParser::ScanWideChars;

  for (int k = 0; k < 256; ++k) FTokenMethodTable[k] = &TSchemeParser::ScanSymbol;
  FTokenMethodTable[tkInteger] = &TSchemeParser::ScanNumber;
  FTokenMethodTable[tkReal] = &TSchemeParser::ScanNumber;
  FTokenMethodTable[tkBracket] = &TSchemeParser::ScanBracket;
  FTokenMethodTable[tkComment] = &TSchemeParser::ScanComment;
  FTokenMethodTable[tkReserve] = &TSchemeParser::ContinueReserveWord;
  FTokenMethodTable[tkAnk] = &TSchemeParser::ScanAnk;
  FTokenMethodTable[tkWide] = &TSchemeParser::ScanDbcsChar;
  // Continued tokens of kinds 14 to 17 resume as a run of wide characters.
  for (int k = 14; k <= 17; ++k) FTokenMethodTable[k] = &TSchemeParser::ScanWideChars;
  FTokenMethodTable[18] = &TSchemeParser::ScanDbcsPairs;
  FTokenMethodTable[19] = &TSchemeParser::ScanKanaPunctuation;
  FTokenMethodTable[20] = &TSchemeParser::ScanHalfKana;
  FTokenMethodTable[tkUrl] = &TSchemeParser::ScanUrl;
  FTokenMethodTable[tkMail] = &TSchemeParser::ScanMail;
  FTokenMethodTable[tkHex] = &TSchemeParser::ScanHex;
  FTokenMethodTable[tkQuotation] = &TSchemeParser::ScanQuotation;
  FTokenMethodTable[tkDoubleQuotation] = &TSchemeParser::ScanDoubleQuotation;
}

void TSchemeParser::NewData(QStringView s, const TRowAttributeData& d) {
  // FBuffer is a QStringView and owns no text, so the text passed in must outlive the scan.
  // LastTokenBracket keeps its joined string alive for this reason.
  FBuffer = s;
  FSourcePtr = FTokenPtr = FP = 0;
  // -2 marks that no bracket has been drawn yet on this row.
  FDrawBracketIndex = -2;
  FToken = 0;
  FIsStartToken = false;
  FRowAttribute = d.RowAttribute;
  FPrevRowAttribute = d.PrevRowAttribute;
  FBracketIndex = d.BracketIndex;
  FElementIndex = d.ElementIndex;
  FWrappedByte = d.WrappedByte;
  FRemain = d.Remain;
  FStartToken = d.StartToken;
  FPrevToken = d.PrevToken;
  FDataStr = d.DataStr;
}

bool TSchemeParser::TextAt(int i, const QString& s, bool foldAscii) const {
  // Text that would run past the buffer never matches. foldAscii folds only a..z onto A..Z.
  if (s.isEmpty() || i + s.size() > FBuffer.size()) return false;
  for (qsizetype k = 0; k < s.size(); ++k) {
    char16_t a = FBuffer[i + k].unicode(), b = s[k].unicode();
    if (foldAscii) {
      if (a >= u'a' && a <= u'z') a -= 32;
      if (b >= u'a' && b <= u'z') b -= 32;
    }
    if (a != b) return false;
  }
  return true;
}

void TSchemeParser::SkipBlanks() {
  const int n = FBuffer.size();
  while (FP < n) {
    char16_t c = FBuffer[FP].unicode();
    // Tabs are not skipped, because they are tokens of their own (tkTab).
    if (c >= 1 && c <= 0x20 && c != u'\t') ++FP;
    else break;
  }
}

char16_t TSchemeParser::NextToken() {
  FP = FSourcePtr;
  SkipBlanks();
  FTokenPtr = FP;
  // While a token continues from the previous row, ScanQuoted expects no opening quote, and
  // MatchReserveWord refuses to match.
  FIsStartToken = FStartToken != 0;
  if (FP >= FBuffer.size() || FBuffer[FP].unicode() == 0) {
    FToken = tkEnd;
  } else if (FStartToken != 0) {
    ContinueWrappedToken();
  } else if (FBracketIndex >= 0) {
    ScanBracket();
  } else {
    DispatchToken();
  }
  // The next call resumes where this token ended.
  FSourcePtr = FP;
  return FToken;
}

void TSchemeParser::DispatchToken() {
  // A bracket index of -1 means no bracket is open. Only then can a new left bracket start.
  if (FBracketIndex == -1 && MatchLeftBracket()) {
    ScanBracket();
    return;
  }
  char16_t c = FBuffer[FP].unicode();
  (this->*FMethodTable[c < 255 ? c : 255])();
}

void TSchemeParser::ContinueWrappedToken() {
  // A positive FWrappedByte is the number of units of this row that belong to the previous row's
  // token. They are taken whole without rescanning. A carried bracket closes here and moves to
  // FDrawBracketIndex for colouring.
  if (FWrappedByte > 0) {
    FToken = FStartToken;
    FP = std::min<int>(FP + FWrappedByte, FBuffer.size());
    if (FToken == tkBracket) {
      FDrawBracketIndex = FBracketIndex;
      FBracketIndex = -1;
    }
  } else {
    (this->*FTokenMethodTable[FStartToken < 255 ? FStartToken : 255])();
  }
  // Clearing both fields means only the first token of a row can continue from the previous row.
  FStartToken = 0;
  FWrappedByte = 0;
}

bool TSchemeParser::MatchLeftBracket() {
  if (!FScheme) return false;
  char16_t c = FBuffer[FP].unicode();
  // The quick reject applies only to units below 256.
  if (c < 256 && !FBracketStarts[c]) return false;
  const auto& b = FScheme->Brackets();
  for (int i = 0; i < b.Count(); ++i) {
    const QString& l = b.Item(i)->LeftBracket;
    // When several left brackets match, the first in the scheme's order wins.
    if (!l.isEmpty() && TextAt(FP, l)) {
      FBracketIndex = i;
      FP += l.size();
      return true;
    }
  }
  return false;
}

void TSchemeParser::ScanBracket() {
  // A bracket index out of range, or a bracket with no right side, ends the row.
  if (!FScheme || FBracketIndex < 0 || FBracketIndex >= FScheme->Brackets().Count() ||
      FScheme->Brackets().Item(FBracketIndex)->RightBracket.isEmpty()) {
    FToken = tkEnd;
    return;
  }
  FToken = tkBracket;
  FDrawBracketIndex = FBracketIndex;
  const QString& r = FScheme->Brackets().Item(FBracketIndex)->RightBracket;
  const int n = FBuffer.size();
  // If the row ends before the right bracket, FBracketIndex stays set. The next row's NextToken
  // then resumes inside the bracket.
  while (FP < n && !AtLineEnd(FP)) {
    if (TextAt(FP, r)) {
      FP += r.size();
      FBracketIndex = -1;
      return;
    }
    ++FP;
  }
}

bool TSchemeParser::MatchMail() {
  int p = FP;
  char16_t c = At(p).unicode();
  // A leading '@' is refused, so an address needs at least one character before it.
  if (!ParserIsMailChar(c) || c == u'@') return false;
  bool at = false;
  while (!AtLineEnd(p)) {
    c = FBuffer[p].unicode();
    if (!ParserIsMailChar(c)) return false;
    if (c == u'@') at = true;
    else if (c == u'.' && at) {
      FP = p + 1;
      return true;
    }
    ++p;
  }
  return false;
}

void TSchemeParser::ScanMail() {
  FToken = tkMail;
  while (!AtLineEnd(FP) && ParserIsMailChar(FBuffer[FP].unicode())) ++FP;
}

bool TSchemeParser::MatchUrl() {
  static const QString kFtp = QStringLiteral("ftp:"), kHttp = QStringLiteral("http:"),
                       kHttps = QStringLiteral("https:"), kWww = QStringLiteral("www.");
  char16_t c = At(FP).unicode();
  const QString* hit = nullptr;
  // Each prefix is compared with exact letter case, and only when its first letter is present.
  if (c == u'f' && TextAt(FP, kFtp)) hit = &kFtp;
  else if (c == u'h' && TextAt(FP, kHttp)) hit = &kHttp;
  else if (c == u'h' && TextAt(FP, kHttps)) hit = &kHttps;
  else if (c == u'w' && TextAt(FP, kWww)) hit = &kWww;
  if (!hit) return false;
  FP += hit->size();
  return true;
}

void TSchemeParser::ScanUrl() {
  FToken = tkUrl;
  while (!AtLineEnd(FP) && ParserIsUrlChar(FBuffer[FP].unicode())) ++FP;
}

void TSchemeParser::ContinueReserveWord() {
  // The continued unit is rescanned with the normal table, and the result is then forced to
  // tkReserve.
  if (!AtLineEnd(FP)) {
    char16_t c = FBuffer[FP].unicode();
    (this->*FMethodTable[c < 255 ? c : 255])();
  }
  FToken = tkReserve;
}

void TSchemeParser::ScanNull() { FToken = tkEnd; }
void TSchemeParser::ScanTab() {
  FToken = tkTab;
  ++FP;
}
void TSchemeParser::ScanLineFeed() {
  FToken = tkEnd;
  ++FP;
}
void TSchemeParser::ScanCarriageReturn() {
  FToken = tkEnd;
  ++FP;
  // CR LF is consumed as a single line end.
  if (At(FP) == u'\n') ++FP;
}
void TSchemeParser::ScanComment() {
  FToken = tkComment;
  while (!AtLineEnd(FP)) ++FP;
}
void TSchemeParser::ScanHex() {
  FToken = tkHex;
  while (!AtLineEnd(FP) && ParserIsHexDigit(FBuffer[FP].unicode())) ++FP;
}

void TSchemeParser::ScanNumber() {
  FToken = tkInteger;
  auto digits = [&] {
    while (!AtLineEnd(FP) && ParserIsDigit(FBuffer[FP].unicode())) ++FP;
  };
  auto exponent = [&] {
    ++FP;  // E or e
    char16_t s = At(FP).unicode();
    if (s == u'+' || s == u'-') ++FP;
    digits();
  };
  digits();
  char16_t c = At(FP).unicode();
  // A dot makes the kind tkReal even when nothing follows it. For '1.' followed by a blank, the
  // token covers only '1' as tkReal, and the dot is scanned next.
  if (c == u'.') {
    FToken = tkReal;
    char16_t n = At(FP + 1).unicode();
    // '1.5e-3' takes the fraction digits and then the signed exponent, ending after '3'.
    if (ParserIsDigit(n) || n == u'E' || n == u'e') {
      ++FP;
      digits();
      c = At(FP).unicode();
      if (c == u'E' || c == u'e') exponent();
    }
  } else if (c == u'E' || c == u'e') {
    FToken = tkReal;
    exponent();
  }
}

void TSchemeParser::ScanAnk() {
  FToken = tkAnk;
  // Word characters continue until a combining mark appears. After that only further marks join,
  // and the next word character starts a new token. For 'ab' + U+0301 + 'c', the first token is
  // 'ab' + U+0301.
  bool combined = false;
  while (!AtLineEnd(FP)) {
    char16_t c = FBuffer[FP].unicode();
    if (ParserIsWordChar(c)) {
      if (combined) break;
      ++FP;
    } else if (IsCombiningChar(c)) {
      combined = true;
      ++FP;
    } else {
      break;
    }
  }
}

void TSchemeParser::ScanDbcsChar() {
  FToken = tkWide;
  char16_t c = At(FP).unicode();
  if (c == 0x81 || (c >= 0x84 && c <= 0x87)) {
    FP += 2;
  } else if (c == 0x30FB) {
    char16_t n = At(FP + 1).unicode();
    if ((n >= 0x97 && n <= 0xF0) || (n >= 0x40 && n <= 0x4E) || (n >= 0x59 && n <= 0x5F) ||
        (n >= 0x7A && n <= 0x80) || (n >= 0x9B && n <= 0x9E) || (n >= 0xF2 && n <= 0xFF))
      FP += 2;
  }
  // The two-unit steps above do not check the end of the row, so FP is clamped here.
  FP = std::min<int>(FP, FBuffer.size());
}

void TSchemeParser::ScanWideChars() {
  FToken = tkWide;
  // The first unit is always taken. The run then continues over units of 0x100 and above.
  if (!AtLineEnd(FP)) ++FP;
  while (!AtLineEnd(FP) && FBuffer[FP].unicode() >= 0x100) ++FP;
}

void TSchemeParser::ScanDbcsPairs() {
  FToken = 18;
  while (!AtLineEnd(FP)) {
    char16_t c = FBuffer[FP].unicode();
    if (!((c >= 0x88 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC))) break;
    ++FP;
    char16_t n = At(FP).unicode();
    // A lead unit in the ranges above takes the following unit with it when that unit lies in
    // 0x40..0xFF.
    if (n >= 0x40 && n < 0x100) ++FP;
  }
}
void TSchemeParser::ScanKanaPunctuation() {
  FToken = 19;
  char16_t c = At(FP).unicode();
  if (c >= 0xA1 && c <= 0xA5) ++FP;
}
void TSchemeParser::ScanHalfKana() {
  FToken = 20;
  while (!AtLineEnd(FP) && FBuffer[FP].unicode() >= 0xA6 && FBuffer[FP].unicode() <= 0xDF) ++FP;
}
void TSchemeParser::ScanSymbol() {
  FToken = tkSymbol;
  if (!AtLineEnd(FP)) ++FP;
}

void TSchemeParser::ScanQuoted(QChar q) {
  // When the token continues from the previous row, the scan is already inside the quotes, so no
  // opening quote is skipped.
  if (!FIsStartToken && At(FP) == q) ++FP;
  while (!AtLineEnd(FP)) {
    if (FBuffer[FP] == q) {
      // A doubled quote stays inside the string.
      if (At(FP + 1) == q) {
        FP += 2;
        continue;
      }
      ++FP;
      return;
    }
    ++FP;
  }
}
void TSchemeParser::ScanQuotation() {
  FToken = tkQuotation;
  ScanQuoted(QChar(u'\''));
}
void TSchemeParser::ScanDoubleQuotation() {
  FToken = tkDoubleQuotation;
  ScanQuoted(QChar(u'"'));
}

bool TSchemeParser::MatchReserveWord() const {
  // Reserve words never come from continued tokens, the end of a row, brackets or comments.
  if (!FScheme || FIsStartToken || FToken == tkEnd || FToken == tkBracket || FToken == tkComment) return false;
  // In stats-pack mode, a whole phrase is matched instead of a single token.
  if (FScheme->StatsPackMode()) return FScheme->HasStatsPackPhrase(TokenStringStatsPack());
  return FScheme->IsReserveWord(TokenView());
}

char16_t TSchemeParser::CheckReserveWord(char16_t kind) const { return MatchReserveWord() ? char16_t(tkReserve) : kind; }

QString TSchemeParser::TokenStringStatsPack() const {
  // The run continues over stats-pack characters and over single blanks that are followed by one.
  // The returned text starts at the beginning of the row, not at the token.
  int e = FSourcePtr;
  const int n = FBuffer.size();
  while (e < n) {
    char16_t c = FBuffer[e].unicode();
    if (ParserIsStatsPackChar(c)) ++e;
    else if (c == u' ' && e + 1 < n && ParserIsStatsPackChar(FBuffer[e + 1].unicode())) ++e;
    else break;
  }
  return FBuffer.left(e).toString();
}

void TSchemeParser::LastTokenBracket(QStringView row, TRowAttribute rowAttr, QStringView next, bool nextWrapped,
                                     TRowAttributeData& data) {
  // A comment carries on into the next row only across a wrap. Otherwise the next row starts
  // fresh.
  if (data.StartToken == tkComment) {
    if (rowAttr != raWrapped) data.StartToken = 0;
    data.WrappedByte = 0;
    return;
  }
  bool blank = true;
  for (QChar c : row)
    if (c != u' ') {
      blank = false;
      break;
    }
  // A row of blanks leaves the carried state as it was.
  if (blank) return;
  QString joined;
  QStringView text = row;
  // A wrapped row is scanned joined with its continuation, so a token crossing the wrap is seen
  // whole.
  if (rowAttr == raWrapped && !next.isNull()) {
    joined.reserve(row.size() + next.size());
    joined.append(row);
    joined.append(next);
    text = joined;
  }
  const int n = row.size();
  NewData(text, data);
  bool stopped = false;
  char16_t lastKind = 0;
  int lastDraw = -2, lastStart = 0, lastEnd = 0;
  // The loop runs while NextToken returns a non-zero kind. It records the bracket state and the
  // extent of each token.
  while (char16_t k = NextToken()) {
    data.BracketIndex = FBracketIndex;
    lastKind = k;
    lastDraw = FDrawBracketIndex;
    lastStart = FTokenPtr;
    lastEnd = FSourcePtr;
    // The first token reaching past this row's own length ends the scan. Its extent decides what
    // the next row inherits.
    if (lastEnd > n) {
      stopped = true;
      break;
    }
    // Element and previous-token state are updated only for tokens that lie wholly within the row.
    data.ElementIndex = FElementIndex;
    data.PrevToken = FPrevToken;
  }
  data.WrappedByte = 0;
  data.StartToken = 0;
  if (!stopped) return;
  // A token that starts at or after the row's end belongs to the next row and carries nothing
  // over.
  if (lastStart >= n) {
    data.BracketIndex = -1;
    return;
  }
  if (lastKind == tkBracket) {
    if (FBracketIndex >= 0) return;  // still open: carried by the bracket index
    data.BracketIndex = lastDraw;
    int beyond = lastEnd - n;
    if (FScheme && lastDraw >= 0 && lastDraw < FScheme->Brackets().Count() &&
        beyond < FScheme->Brackets().Item(lastDraw)->RightBracket.size()) {
      data.StartToken = tkBracket;
      data.WrappedByte = beyond;
    }
    return;
  }
  char16_t kind = CheckReserveWord(lastKind);
  data.StartToken = kind;
  // Multi-row tokens are rescanned on the next row through FTokenMethodTable. Other kinds take a
  // fixed number of units instead.
  if (IsMultiRowToken(kind)) {
    data.WrappedByte = 0;
  } else if (lastEnd == text.size() && nextWrapped) {
    data.WrappedByte = 0;
  } else {
    // For row 'SELEC' wrapped before 'T *', the token ends at 6 while n is 5. The next row
    // therefore takes its 'T' whole with the kind from CheckReserveWord.
    data.WrappedByte = lastEnd - n;
  }
}

TEditorParser::TEditorParser(const TEditorScheme* scheme) : TSchemeParser(scheme) {
  // The scheme is required here, because the overrides below dereference FScheme without a check.
  if (!scheme) throw std::invalid_argument("TSchemeParser.Create needs a TScheme");
  TEditorParser::BuildScanTables();
}

void TEditorParser::BuildScanTables() {
  TSchemeParser::BuildScanTables();
  // The three string and control-code kinds continue with this class's own scanners.
  FTokenMethodTable[tkQuotedString] = static_cast<ScanFn>(&TEditorParser::ScanQuotedString);
  FTokenMethodTable[tkControlCode] = static_cast<ScanFn>(&TEditorParser::ScanControlCode);
  FTokenMethodTable[tkControlCodeHex] = static_cast<ScanFn>(&TEditorParser::ScanControlCodeHex);
}

void TEditorParser::DispatchToken() {
  // Precedence: brackets, mail, URL, comment, quote, control codes, hex prefix, then the table
  // dispatch by first unit.
  if (FBracketIndex == -1 && MatchLeftBracket()) return ScanBracket();
  if (FScheme->Mail && MatchMail()) return ScanMail();
  if (FScheme->Url && MatchUrl()) return ScanUrl();
  if (MatchCommenter()) return ScanComment();
  if (MatchQuotationChar()) return ScanQuotedString();
  // '#$' is tested before '#', so '#$1F' scans as a hexadecimal control code.
  if (MatchControlCodeHex()) return ScanControlCodeHex();
  if (MatchControlCode()) return ScanControlCode();
  if (MatchHexPrefix()) return ScanHex();
  char16_t c = FBuffer[FP].unicode();
  (this->*FMethodTable[c < 255 ? c : 255])();
}

bool TEditorParser::MatchQuotationChar() {
  QChar c = At(FP);
  if ((!FScheme->Quotation.isEmpty() && c == FScheme->Quotation[0]) ||
      (!FScheme->DoubleQuotation.isEmpty() && c == FScheme->DoubleQuotation[0])) {
    // The opening quote is consumed here, so ScanQuotedString starts inside the string.
    ++FP;
    return true;
  }
  return false;
}

void TEditorParser::ScanQuotedString() {
  // With only one quote character configured, only that character closes the string.
  if (FScheme->Quotation.isEmpty() || FScheme->DoubleQuotation.isEmpty()) {
    // One quote character alone: the string runs to the same character.
    const QString& q = FScheme->Quotation.isEmpty() ? FScheme->DoubleQuotation : FScheme->Quotation;
    if (q.isEmpty()) {
      FToken = tkEnd;
      return;
    }
    FToken = tkQuotedString;
    // Only the low byte of the quote character is compared.
    char16_t qc = q[0].unicode() & 0xFF;
    while (!AtLineEnd(FP)) {
      char16_t c = FBuffer[FP].unicode();
      if (c == qc) {
        if (At(FP + 1).unicode() == qc) {
          FP += 2;
          continue;
        }
        ++FP;
        return;
      }
      ++FP;
    }
    return;
  }
  FToken = tkQuotedString;
  char16_t a = FScheme->Quotation[0].unicode() & 0xFF;
  char16_t b = FScheme->DoubleQuotation[0].unicode() & 0xFF;
  // With both quotes configured, either one closes the string, whichever opened it. Any two of
  // them in a row stay inside as an escape.
  auto closing = [&](char16_t c) { return c == a || c == b; };
  while (!AtLineEnd(FP)) {
    char16_t c = FBuffer[FP].unicode();
    if (closing(c)) {
      if (closing(At(FP + 1).unicode())) {
        FP += 2;
        continue;
      }
      ++FP;
      return;
    }
    ++FP;
  }
}

bool TEditorParser::MatchCommenter() {
  if (FScheme->Commenter.isEmpty() || !TextAt(FP, FScheme->Commenter)) return false;
  FP += FScheme->Commenter.size();
  return true;
}

bool TEditorParser::MatchHexPrefix() {
  // The hex prefix matches with ASCII letter case ignored.
  if (FScheme->HexPrefix.isEmpty() || !TextAt(FP, FScheme->HexPrefix, true)) return false;
  FP += FScheme->HexPrefix.size();
  return true;
}

bool TEditorParser::MatchControlCodeHex() {
  if (!FScheme->ControlCode || At(FP) != u'#' || At(FP + 1) != u'$') return false;
  FP += 2;
  return true;
}
void TEditorParser::ScanControlCodeHex() {
  FToken = tkControlCodeHex;
  while (!AtLineEnd(FP) && ParserIsHexDigit(FBuffer[FP].unicode())) ++FP;
}
bool TEditorParser::MatchControlCode() {
  if (!FScheme->ControlCode || At(FP) != u'#') return false;
  ++FP;
  return true;
}
void TEditorParser::ScanControlCode() {
  FToken = tkControlCode;
  while (!AtLineEnd(FP) && ParserIsDigit(FBuffer[FP].unicode())) ++FP;
}

const TSchemeColor* TEditorParser::TokenToSchemeColor() const {
  auto* s = const_cast<TEditorScheme*>(FScheme);
  // A reserve-word match takes precedence over the token's own kind.
  if (MatchReserveWord()) return &s->Reserve();
  auto& c = s->Colors();
  switch (FToken) {
    case tkSymbol: return &c.Symbol;
    case tkInteger: case tkReal: case tkHex: return &c.Int;
    case tkBracket:
      // A bracket takes the colour of the bracket being drawn, which may have been opened on an
      // earlier row.
      if (FDrawBracketIndex >= 0 && FDrawBracketIndex < s->Brackets().Count())
        return &s->Brackets().Item(FDrawBracketIndex)->ItemColor;
      return nullptr;
    case tkComment: return &c.Comment;
    case tkReserve: return &s->Reserve();
    case tkAnk: return &c.Ank;
    case tkUrl: return &c.Url;
    case tkMail: return &c.Mail;
    case tkQuotedString: case tkControlCode: case tkControlCodeHex: return &c.Str;
    default:
      // All wide kinds share the DBCS colour. Any other kind has no scheme colour and gives
      // nullptr.
      if (FToken == tkWide || (FToken >= 14 && FToken <= 20)) return &c.DBCS;
      return nullptr;
  }
}

}  // namespace kx
