#pragma once
// Tokenizers of a screen row: the plain word scanner and the editor's
// scheme parser with brackets, quotes, comments and reserved words, and the
// row-to-row state carried across wrapped rows.
#include <QString>
#include <QStringView>
#include <array>

namespace kx {

class TEditorScheme;
class TSchemeColor;

enum TRowAttribute : unsigned char { raCrlf = 0, raWrapped = 1, raEof = 2, raInvalid = 3 };

// The parser state at the start of a row.
struct TRowAttributeData {
  TRowAttribute RowAttribute = raCrlf;
  TRowAttribute PrevRowAttribute = raCrlf;
  int BracketIndex = -1;
  int ElementIndex = 0;
  int WrappedByte = 0;
  int Remain = 0;
  char16_t StartToken = 0;
  char16_t PrevToken = 0;
  QString DataStr;
  bool operator==(const TRowAttributeData&) const = default;
};

// Token kinds.
enum : char16_t {
  tkEnd = 0, tkSymbol = 1, tkInteger = 3, tkReal = 4, tkBracket = 6, tkComment = 7, tkReserve = 8,
  tkTab = 9, tkAnk = 11, tkWide = 12, tkUrl = 21, tkMail = 22, tkHex = 23, tkQuotation = 24,
  tkDoubleQuotation = 25, tkQuotedString = 26, tkControlCode = 27, tkControlCodeHex = 28
};

// The base scanner: words, numbers, brackets, mail addresses and URLs.
class TSchemeParser {
 public:
  // Scheme may be null only for the word scanner (TTokenParser).
  explicit TSchemeParser(const TEditorScheme* scheme);
  virtual ~TSchemeParser() = default;

  void NewData(QStringView s, const TRowAttributeData& data);
  char16_t NextToken();
  int SourcePos() const { return FTokenPtr; }
  int TokenLength() const { return FSourcePtr - FTokenPtr; }
  QString TokenString() const { return FBuffer.mid(FTokenPtr, FSourcePtr - FTokenPtr).toString(); }
  QStringView TokenView() const { return FBuffer.mid(FTokenPtr, FSourcePtr - FTokenPtr); }
  QString TokenStringStatsPack() const;
  char16_t Token() const { return FToken; }
  int DrawBracketIndex() const { return FDrawBracketIndex; }
  int BracketIndex() const { return FBracketIndex; }
  bool IsStartToken() const { return FIsStartToken; }
  virtual const TSchemeColor* TokenToSchemeColor() const = 0;
  bool MatchReserveWord() const;

  // Data holds the state at the start of the row on entry and the state at
  // the start of the next row on return. Next is the following row's text
  // when the row is wrapped (it completes a token that runs over the wrap).
  void LastTokenBracket(QStringView row, TRowAttribute rowAttr, QStringView next, bool nextWrapped,
                        TRowAttributeData& data);

 protected:
  using ScanFn = void (TSchemeParser::*)();
  virtual void BuildScanTables();
  virtual void DispatchToken();
  virtual bool IsMultiRowToken(char16_t k) const { return k == tkComment || k == tkQuotation || k == tkDoubleQuotation; }
  char16_t CheckReserveWord(char16_t kind) const;

  QChar At(int i) const { return i < FBuffer.size() ? FBuffer[i] : QChar(0); }
  bool AtLineEnd(int i) const {
    if (i >= FBuffer.size()) return true;
    char16_t c = FBuffer[i].unicode();
    return c == 0 || c == u'\n' || c == u'\r';
  }
  bool TextAt(int i, const QString& s, bool foldAscii = false) const;

  void SkipBlanks();
  bool MatchLeftBracket();
  void ScanBracket();
  bool MatchMail();
  void ScanMail();
  bool MatchUrl();
  void ScanUrl();
  void ContinueReserveWord();
  void ContinueWrappedToken();
  void ScanNull();
  void ScanTab();
  void ScanLineFeed();
  void ScanCarriageReturn();
  void ScanComment();
  void ScanHex();
  void ScanNumber();
  void ScanAnk();
  void ScanDbcsChar();
  void ScanWideChars();
  void ScanDbcsPairs();
  void ScanKanaPunctuation();
  void ScanHalfKana();
  void ScanSymbol();
  void ScanQuotation();
  void ScanDoubleQuotation();
  void ScanQuoted(QChar q);

  const TEditorScheme* FScheme;
  std::array<ScanFn, 256> FMethodTable{};
  std::array<ScanFn, 256> FTokenMethodTable{};
  QStringView FBuffer;
  int FSourcePtr = 0, FTokenPtr = 0, FP = 0;
  char16_t FToken = 0;
  bool FIsStartToken = false;
  int FBracketIndex = -1, FDrawBracketIndex = -2;
  char16_t FStartToken = 0;
  int FWrappedByte = 0;
  TRowAttribute FRowAttribute = raCrlf, FPrevRowAttribute = raCrlf;
  int FElementIndex = 0, FRemain = 0;
  char16_t FPrevToken = 0;
  QString FDataStr;
  bool FBracketStarts[256] = {};
};

// The scanner for words under a point: no scheme, no brackets, no colours.
class TTokenParser : public TSchemeParser {
 public:
  TTokenParser() : TSchemeParser(nullptr) {}
  const TSchemeColor* TokenToSchemeColor() const override { return nullptr; }
};

// The editor's parser: quote characters, line comments, hexadecimal prefix,
// control codes; colours from the scheme's TEditorColors.
class TEditorParser : public TSchemeParser {
 public:
  explicit TEditorParser(const TEditorScheme* scheme);
  const TSchemeColor* TokenToSchemeColor() const override;

 protected:
  void BuildScanTables() override;
  void DispatchToken() override;
  bool IsMultiRowToken(char16_t k) const override { return TSchemeParser::IsMultiRowToken(k) || k == tkQuotedString; }
  bool MatchQuotationChar();
  void ScanQuotedString();
  bool MatchCommenter();
  bool MatchHexPrefix();
  bool MatchControlCodeHex();
  void ScanControlCodeHex();
  bool MatchControlCode();
  void ScanControlCode();
};

}  // namespace kx
