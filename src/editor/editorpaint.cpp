// Painting of the editor: rows with their token colours, selection and
// search-text highlight, special-character marks, the two left bars and the
// column ruler.
#include <QPainter>
#include <array>
#include <QPaintEvent>

#include "editor/core/editchars.h"
#include "editor/core/parser.h"
#include "editor/editor.h"

namespace kx {
namespace {

// Digit glyphs 5 x 9 for the ruler and the default bookmark images: one row
// of 56 pixels per line, leftmost pixel in the highest bit, 0 = ink.
const char* const kPaintDigitMask[9] = {"ffffffffffffff", "cef39ec330ce7f", "b4ed6cdedeb5bf",
                                        "b6fdecc6fdb5bf", "b6fbdada3dce3f", "b6f7e87adbb7bf",
                                        "b6ef6edadbb5bf", "cee19ee73bce7f", "ffffffffffffff"};

// The table is built once from kPaintDigitMask: each row string has 14 hex characters, each giving
// four pixels, highest bit leftmost, and a cleared bit is ink. Digit d occupies pixels d*5 to
// d*5+4. There are no bounds checks, so callers keep digit 0..9, x 0..4 and y 0..8.
bool PaintDigitInk(int digit, int x, int y) {
  static const auto table = [] {
    std::array<std::array<bool, 56>, 9> t{};
    for (int gy = 0; gy < 9; ++gy)
      for (int px = 0; px < 56; ++px) {
        char h = kPaintDigitMask[gy][px / 4];
        int v = h <= '9' ? h - '0' : h - 'a' + 10;
        t[gy][px] = !(v & (8 >> (px % 4)));
      }
    return t;
  }();
  return table[y][digit * 5 + x];
}

// Draws one 5 x 9 glyph pixel by pixel with 1 x 1 fills at (x, y).
void PaintDigitGlyph(QPainter& p, int digit, int x, int y, const QColor& c) {
  for (int gy = 0; gy < 9; ++gy)
    for (int gx = 0; gx < 5; ++gx)
      if (PaintDigitInk(digit, gx, gy)) p.fillRect(x + gx, y + gy, 1, 1, c);
}

// The fallback image for bookmark digits 0..9: an 8 x 11 block with the white glyph inset by one
// pixel. PaintBars uses it when FImageDigits has no image for the bit.
QPixmap PaintDefaultDigit(int d) {
  QPixmap pm(8, 11);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.fillRect(0, 0, 8, 11, QColor(0, 0, 128));
  PaintDigitGlyph(p, d, 1, 1, Qt::white);
  return pm;
}

// Colour cycles by i % 6 and shape by i % 3 (ellipse, triangle, square), so indices 0..5 each get
// a different pair; e.g. i = 4 takes colour 4 and the triangle.
QPixmap PaintDefaultMark(int i) {
  QPixmap pm(11, 11);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  static const QColor colours[6] = {QColor(200, 0, 0), QColor(0, 128, 0), QColor(0, 0, 200),
                                    QColor(200, 120, 0), QColor(128, 0, 128), QColor(0, 128, 128)};
  p.setBrush(colours[i % 6]);
  p.setPen(Qt::NoPen);
  switch (i % 3) {
    case 0: p.drawEllipse(1, 1, 9, 9); break;
    case 1: p.drawPolygon(QPolygon({QPoint(1, 1), QPoint(10, 5), QPoint(1, 10)})); break;
    default: p.drawRect(2, 2, 7, 7); break;
  }
  return pm;
}

// True for printable ASCII and for U+FF61..U+FF9F.
bool PaintHalfWidth(char16_t c) { return (c >= 0x20 && c <= 0x7E) || (c >= 0xFF61 && c <= 0xFF9F); }

}  // namespace

// State shared by the rows of one paint: a parser made for the active scheme, the normal and bold
// fonts, and x0, the pixel x of column 0 after horizontal scrolling.
struct TEditor::PaintCtx {
  std::unique_ptr<TEditorParser> parser;
  QFont font, bold;
  int x0 = 0;
  int right = 0;
};

// Colours are stored with red in the low byte, then green, then blue; e.g. 0x0000FF gives red 255.
// kEditorClNone is replaced by the fallback first.
QColor TEditor::Qc(int c, int fallback) const {
  if (c == kEditorClNone) c = fallback;
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Order matters: background, then the rows, underline, input composition and caret inside a clip
// of the text area, then restore and draw the ruler and left bars outside that clip.
void TEditor::paintEvent(QPaintEvent* e) {
  QPainter p(viewport());
  const QRect clip = e->rect();
  const int lm = LeftMargin(), tm = TopMargin();
  FPaintedLeftMargin = lm;
  p.fillRect(clip, Qc(FColor, 0xFFFFFF));
  PaintCtx ctx;
  ctx.parser = std::make_unique<TEditorParser>(ActiveScheme());
  ctx.font = font();
  ctx.bold = font();
  ctx.bold.setBold(true);
  // Example: lm 40, FTopCol 3, font width 8 gives x0 = 16, so column 3 starts at the left margin.
  ctx.x0 = lm - FTopCol * FFontWidth;
  ctx.right = viewport()->width();
  p.setFont(ctx.font);
  p.save();
  // The clip keeps rows scrolled left from drawing over the bars or the ruler.
  p.setClipRect(QRect(lm, tm, viewport()->width() - lm, viewport()->height() - tm).intersected(clip));
  const int rh = RowHeight();
  // Row by row of each part of the region: a caret move asks for the ruler
  // and the caret's rows, whose bounding rectangle would be the whole view.
  int painted = -1;
  for (const QRect& part : e->region()) {
    if (part.bottom() < tm) continue;
    // Example: tm 12, row height 16, part from y 44 to 60, FTopRow 10: rows 12 to 14 are painted;
    // the +1 on last covers a partly shown row.
    int first = FTopRow + std::max(0, (part.top() - tm) / std::max(1, rh));
    const int last = FTopRow + (part.bottom() - tm) / std::max(1, rh) + 1;
    // painted skips rows already drawn by an earlier part when parts share a row.
    first = std::max(first, painted + 1);
    for (int r = first; r <= last; ++r) PaintRow(p, ctx, r, tm + (r - FTopRow) * rh);
    painted = std::max(painted, last);
  }
  // The caret-row underline.
  if (FMarks.Underline.Visible() && !SelectedData()) {
    int y = tm + (FRow - FTopRow) * rh + FFontHeight;
    if (y >= tm && y < viewport()->height()) {
      p.setPen(Qc(FMarks.Underline.Color(), FFontColor));
      p.drawLine(lm, y, viewport()->width(), y);
    }
  }
  // The input method's composition text at the caret.
  QPoint cp = CaretPixelPos();
  // The composition text is drawn over an erased cell run at the caret and underlined on the row's
  // bottom pixel line.
  if (!FPreedit.isEmpty()) {
    int w = ExpandTabLength(FPreedit, ColumnRules()) * FFontWidth;
    p.fillRect(QRect(cp.x(), TopMargin() + (FRow - FTopRow) * rh, w, FFontHeight), Qc(FColor, 0xFFFFFF));
    p.setPen(Qc(FFontColor, 0));
    p.drawText(cp.x(), TopMargin() + (FRow - FTopRow) * rh + FFontAscent, FPreedit);
    p.drawLine(cp.x(), TopMargin() + (FRow - FTopRow) * rh + FFontHeight - 1, cp.x() + w,
               TopMargin() + (FRow - FTopRow) * rh + FFontHeight - 1);
  }
  // The caret.
  if (hasFocus() && FCaretOn && FRow >= FTopRow && FRow <= FTopRow + FRowCount && FCol >= FTopCol) {
    int w = 2, h = FFontHeight;
    QByteArray m = ColumnMap(RowString(FRow));
    bool wide = FCol < m.size() && IsFirstHalfCode(m[FCol]);
    int cw = FFontWidth - FMargin.Character();
    // Overwrite mode and the csBrief style use the cell width, doubled over a double-width
    // character; csBrief also flattens it to 2 pixels high.
    if (FOverWrite) w = wide ? 2 * cw : cw;
    else if (FCaret.Style() == csBrief) {
      w = wide ? 2 * cw : cw;
      h = 2;
    }
    // XOR with white inverts the pixels under the caret, so the character stays readable.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.fillRect(QRect(cp.x(), cp.y(), w, h), Qt::white);
  }
  p.restore();
  PaintBars(p, e->region());
}

void TEditor::PaintRow(QPainter& p, PaintCtx& ctx, int row, int y) {
  const int rh = RowHeight();
  const int lm = LeftMargin();
  const int W = viewport()->width();
  const int cw = FFontWidth;
  const QColor bg = Qc(FColor, 0xFFFFFF), fg = Qc(FFontColor, 0);
  const int n = FList->Count();
  // Past the text only row n can show something: the [EOF] mark, when the file is empty or its
  // last row is not raEof.
  if (row >= n) {
    // After the text: the end-of-file mark on the row after a final line break.
    if (FMarks.EofMark.Visible() && row == n && (n == 0 || FList->GetRows(n - 1) != raEof)) {
      p.setPen(Qc(FMarks.EofMark.Color(), FFontColor));
      p.drawText(ctx.x0, y + FFontAscent, QStringLiteral("[EOF]"));
    }
    return;
  }
  const QString text = FList->Get(row);
  const TColumnRules rules = ColumnRules();
  const QByteArray map = kx::ColumnMap(text, rules);
  // Column of each character.
  std::vector<int> colOf(text.size() + 1, 0);
  {
    int c = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
      colOf[i] = c;
      if (c < map.size()) {
        char code = map[c];
        if (code == '4') c += 2;
        else if (code == '6') {
          c += 2;
          if (i + 1 < text.size()) colOf[++i] = c - 1;
        } else {
          ++c;
          while (c < map.size() && map[c] == '3') ++c;
        }
      } else {
        ++c;
      }
    }
    colOf[text.size()] = c;
  }
  const int width = map.size();
  TRowMarks marks = FList->GetRowMarks(row);
  QColor rowBg = bg;
  // Rows with mark bits 2 or 4 get a solid row background and, since marks is then non-zero, no
  // token colours.
  if ((marks & 2) && (marks & 4)) rowBg = QColor(192, 192, 0);
  else if (marks & 2) rowBg = QColor(Qt::yellow);
  else if (marks & 4) rowBg = QColor(Qt::red);
  p.fillRect(QRect(lm, y, W - lm, FFontHeight), rowBg);

  auto drawChars = [&](int a, int b, const QColor& color, const QFont& f) {
    p.setFont(f);
    p.setPen(color);
    // Runs of narrow characters go out in one call on a fixed-pitch grid.
    bool fast = FFixedPitch && FMargin.Character() == 0 && p.fontMetrics().horizontalAdvance(QLatin1Char('0')) == cw;
    int i = a;
    while (i < b) {
      char16_t u = text[i].unicode();
      int x = ctx.x0 + colOf[i] * cw;
      // Drawing stops once a character starts past the right edge.
      if (x > W) break;
      // Tabs and control characters draw nothing here; their marks come from PaintMarksOfRow.
      if (u == u'\t' || u < 0x20) {
        ++i;
        continue;
      }
      if (fast && u < 0x7F) {
        int j = i;
        while (j < b && text[j].unicode() < 0x7F && text[j].unicode() >= 0x20) ++j;
        if (x + (j - i) * cw >= lm) p.drawText(x, y + FFontAscent, text.mid(i, j - i));
        i = j;
        continue;
      }
      int len = 1;
      // A surrogate pair plus any combining characters after it are drawn as one cluster, centred
      // in the cells colOf gives it.
      if (text[i].isHighSurrogate() && i + 1 < b) len = 2;
      while (i + len < b && IsCombiningChar(text[i + len].unicode())) ++len;
      int cells = colOf[std::min<qsizetype>(i + len, text.size())] - colOf[i];
      if (cells < 1) cells = 1;
      QString g = text.mid(i, len);
      int gw = p.fontMetrics().horizontalAdvance(g);
      int off = std::max(0, (cells * cw - gw) / 2);
      if (x + cells * cw >= lm) p.drawText(x + off, y + FFontAscent, g);
      i += len;
    }
  };

  // Colouring state of the row; rows never parsed yet are parsed now.
  if (FList->GetBrackets(row) == -2) FList->UpdateBrackets(row, false);
  // Rows that end more than five columns left of the scrolled view are not drawn.
  if (width > 0 && (width + 5) * cw >= FTopCol * cw) {
    if (marks == 0 && ActiveScheme()) {
      QString scan = text;
      // A wrapped row is parsed together with the next view row so a token crossing the wrap gets
      // the right colour; tokens starting past this row's text stop the loop.
      if (FList->WordWrap() && FList->GetRows(row) == raWrapped && row + 1 < n) scan += FList->View(row + 1);
      TRowAttributeData d = FList->GetData(row);
      ctx.parser->NewData(scan, d);
      while (char16_t k = ctx.parser->NextToken()) {
        int s = ctx.parser->SourcePos();
        if (s >= text.size()) break;
        int e = std::min<int>(s + ctx.parser->TokenLength(), text.size());
        const TSchemeColor* sc = ctx.parser->TokenToSchemeColor();
        QColor tc = fg;
        QFont f = ctx.font;
        if (sc) {
          tc = Qc(sc->Color(), FFontColor);
          if (sc->BkColor() != kEditorClNone)
            p.fillRect(QRect(ctx.x0 + colOf[s] * cw, y, (colOf[e] - colOf[s]) * cw, FFontHeight), Qc(sc->BkColor(), FColor));
          if (sc->Style()) {
            f.setBold(sc->Style() & fsBold);
            f.setItalic(sc->Style() & fsItalic);
            f.setUnderline(sc->Style() & fsUnderline);
            f.setStrikeOut(sc->Style() & fsStrikeOut);
          }
        }
        (void)k;
        drawChars(s, e, tc, f);
      }
    } else {
      drawChars(0, text.size(), fg, ctx.font);
    }
    // The search text, highlighted wherever it occurs.
    if (!FHitText.isEmpty()) {
      auto& hit = ActiveScheme()->Colors().Hit;
      int from = 0;
      for (;;) {
        int at = text.indexOf(FHitText, from, Qt::CaseInsensitive);
        if (at < 0) break;
        int e = at + FHitText.size();
        p.fillRect(QRect(ctx.x0 + colOf[at] * cw, y, (colOf[e] - colOf[at]) * cw - 1, FFontHeight - 1),
                   Qc(hit.BkColor(), 0x00FFFF));
        drawChars(at, e, Qc(hit.Color(), FFontColor), ctx.font);
        from = e;
      }
    }
  }
  // The selected part: repainted in the selection colours.
  if (SelectedDraw() && row >= FSelDraw.Sr && row <= FSelDraw.Er) {
    int c0, c1;
    if (FSelectionMode == smBox) {
      c0 = FSelDraw.Sc;
      c1 = FSelDraw.Ec;
      QByteArray m = map;
      if (c0 < m.size() && m[c0] == '5') ++c0;
      if (c1 < m.size() && c1 > 0 && m[c1] == '5') ++c1;
    } else if (FSelDraw.Sr == FSelDraw.Er) {
      c0 = FSelDraw.Sc;
      c1 = FSelDraw.Ec;
    } else if (row == FSelDraw.Sr) {
      c0 = FSelDraw.Sc;
      c1 = 1 << 20;
    } else if (row == FSelDraw.Er) {
      c0 = 0;
      c1 = FSelDraw.Ec;
    } else {
      c0 = 0;
      c1 = 1 << 20;
    }
    auto& sel = HitSelected() ? ActiveScheme()->Colors().Hit : ActiveScheme()->Colors().Select;
    int xl = std::max(lm, ctx.x0 + c0 * cw);
    int xr = c1 >= (1 << 20) ? W : std::max(lm, ctx.x0 + c1 * cw);
    if (xr > xl) {
      QRect r(xl, y, xr - xl, FFontHeight + FMargin.Underline);
      p.save();
      // The clip limits the redraw of the whole row's text and marks to the selected rectangle, so
      // they appear in selection colours only there.
      p.setClipRect(r, Qt::IntersectClip);
      p.fillRect(r, Qc(sel.BkColor(), FFontColor));
      drawChars(0, text.size(), Qc(sel.Color(), FColor), ctx.font);
      PaintMarksOfRow(p, row, ctx.x0, y, RowDisplayString(row), true);
      p.restore();
    }
  }
  // Marks are drawn last on every row, over the token colours.
  PaintMarksOfRow(p, row, ctx.x0, y, QString(), false);
  (void)rh;
}

void TEditor::PaintMarksOfRow(QPainter& p, int row, int x0, int y, const QString&, bool selected) {
  const int cw = FFontWidth, h = FFontHeight;
  const int n = FList->Count();
  const QString text = FList->Get(row);
  const QByteArray map = ColumnMap(text);
  const int W = map.size();
  // Mark sizes scale with the font: e.g. height 16 and width 8 give e = 2, f = 3, c = 4.
  const int e = std::max(1, h / 8), f = std::max(e, 3), c = std::max(2, cw * 3 / 5);
  auto penFor = [&](const TEditorMark& m) {
    return selected ? Qc(ActiveScheme()->Colors().Select.Color(), FColor) : Qc(m.Color(), FFontColor);
  };
  // Tab, blank and full-width blank marks.
  for (int col = 0, i = 0; col < W && i < text.size(); ++i) {
    char16_t u = text[i].unicode();
    int x = x0 + col * cw;
    if (u == u'\t') {
      if (FMarks.TabMark.Visible()) {
        p.setPen(penFor(FMarks.TabMark));
        int yy = y + h / 2;
        p.drawLine(x + 1, yy, x + cw - 2, yy);
        p.drawLine(x + cw - 4, yy - 2, x + cw - 2, yy);
        p.drawLine(x + cw - 4, yy + 2, x + cw - 2, yy);
      }
      // A tab advances over its '3' filler columns, as in PaintRow's column pass.
      ++col;
      while (col < W && map[col] == '3') ++col;
      continue;
    }
    if (u == u' ' && FMarks.SemiSpaceMark.Visible()) {
      p.setPen(penFor(FMarks.SemiSpaceMark));
      p.drawLine(x + 1, y + h - 2, x + cw - 2, y + h - 2);
    } else if (u == 0x3000 && FMarks.SpaceMark.Visible()) {
      p.setPen(penFor(FMarks.SpaceMark));
      p.drawRect(x + 1, y + 2, 2 * cw - 3, h - 5);
    }
    // Double-width codes take two columns; '6' also consumes the next character, as PaintRow does.
    if (col < W && IsFirstHalfCode(map[col])) {
      col += 2;
      if (map[col - 2] == '6') ++i;
    } else {
      ++col;
    }
  }
  // The row's end.
  int x = x0 + W * cw;
  TRowAttribute a = FList->GetRows(row);
  // [EOF] is drawn only on the last row when it is raEof; a line break gets a down arrow and a
  // wrapped row the wrap mark.
  if (a == raEof && row == n - 1 && FMarks.EofMark.Visible()) {
    p.setPen(penFor(FMarks.EofMark));
    p.drawText(x, y + FFontAscent, QStringLiteral("[EOF]"));
  } else if (a == raCrlf && FMarks.RetMark.Visible()) {
    p.setPen(penFor(FMarks.RetMark));
    int xm = x + cw / 2, top = y + 2 * e, bottom = y + h - 2 * e;
    p.drawLine(xm, top, xm, bottom);
    p.drawLine(xm, bottom, xm + f, bottom - f);
    p.drawLine(xm, bottom, xm - f, bottom - f);
  } else if (a == raWrapped && FMarks.WrapMark.Visible()) {
    p.setPen(penFor(FMarks.WrapMark));
    int ym = y + h / 2;
    p.drawLine(x + cw, ym - c, x + cw - c, ym);
    p.drawLine(x + cw - c, ym, x + cw + 1, ym + c + 1);
  }
  (void)PaintHalfWidth;
}

void TEditor::PaintBars(QPainter& p, const QRegion& region) {
  // The bounding rectangle is only used to skip the image bar when the region lies right of it.
  const QRect clip = region.boundingRect();
  const int tm = TopMargin(), lm = LeftMargin(), rh = RowHeight();
  const int ib = FImagebar.Width();
  const int n = FList->Count();
  const QColor bg = Qc(FColor, 0xFFFFFF);
  // The corner.
  p.fillRect(QRect(0, 0, lm, tm), bg);
  if (FRuler.Visible()) PaintRuler(p);
  int first = FTopRow, last = FTopRow + FRowCount + 1;
  // Image bar.
  if (FImagebar.Visible() && clip.left() < ib) {
    QColor ibg = FLeftbar.Visible() && FLeftbar.BkColor() != kEditorClNone ? Qc(FLeftbar.BkColor(), FColor) : bg;
    p.fillRect(QRect(0, tm, ib, viewport()->height() - tm), ibg);
    // Bits 0..9 pick a digit image and bits 10..15 a mark image; only the lowest set bit of each
    // range is drawn. Example: bits 2 and 10 set show digit 2 and mark 0.
    for (int r = first; r <= last && r < n; ++r) {
      TRowMarks m = FList->GetRowMarks(r);
      if (!m) continue;
      int y = tm + (r - FTopRow) * rh;
      for (int b = 0; b <= 9; ++b)
        if (m & (1u << b)) {
          QPixmap pm = b < FImageDigits.size() && !FImageDigits[b].isNull() ? FImageDigits[b] : PaintDefaultDigit(b);
          p.drawPixmap(FImagebar.LeftMargin(), y + 2, pm);
          break;
        }
      for (int b = 10; b <= 15; ++b)
        if (m & (1u << b)) {
          int k = b - 10;
          QPixmap pm = k < FImageMarks.size() && !FImageMarks[k].isNull() ? FImageMarks[k] : PaintDefaultMark(k);
          p.drawPixmap(FImagebar.LeftMargin() + FImagebar.DigitWidth(), y + 2, pm);
          break;
        }
    }
  }
  // Line-number bar.
  if (FLeftbar.Visible()) {
    int digits = LeftbarDigits();
    // Example: 4 digits, font width 8, margins 2 and 2 give a 38-pixel bar; the last 2 pixels hold
    // the edge.
    int bw = digits * FFontWidth + FLeftbar.LeftMargin() + FLeftbar.RightMargin() + 2;
    QRect bar(ib, tm, bw, viewport()->height() - tm);
    p.fillRect(bar, Qc(FLeftbar.BkColor(), FColor));
    // The edge between the numbers and the text.
    int ex = ib + bw - 2;
    if (FLeftbar.Edge()) {
      p.fillRect(QRect(ex, tm, 1, bar.height()), Qt::white);
      p.fillRect(QRect(ex + 1, tm, 1, bar.height()), Qt::gray);
    } else {
      p.fillRect(QRect(ex + 1, tm, 1, bar.height()), Qc(FLeftbar.Color(), FFontColor));
    }
    if (FLeftbar.ShowNumber()) {
      p.setFont(font());
      p.setPen(Qc(FLeftbar.Color(), FFontColor));
      const bool lineMode = FLeftbar.ShowNumberMode() == nmLine;
      int lineNo = lineMode && first < n ? FList->RowToLine(first) : 0;
      for (int r = first; r <= last; ++r) {
        bool show;
        qint64 num;
        // Row mode numbers every view row, including row n after a final line break.
        if (!lineMode) {
          show = r == 0 || r < n || (r == n && FList->GetRows(n - 1) != raEof);
          num = r;
        } else {
          // Line mode numbers only rows that start a logical line: row 0 and rows after a raCrlf
          // row. lineNo starts from RowToLine(first) and is counted before the region check, so
          // rows not drawn still advance it.
          bool starts = r == 0 || (r - 1 < n && FList->GetRows(r - 1) == raCrlf);
          show = starts && (r < n || (r == n && n > 0 && FList->GetRows(n - 1) == raCrlf) || r == 0);
          if (r > first && r - 1 < n && FList->GetRows(r - 1) == raCrlf) ++lineNo;
          num = lineNo;
        }
        if (!show) continue;
        // Numbers are drawn only where the region asks: a typed key repaints
        // one or two rows.
        if (!region.intersects(QRect(ib, tm + (r - FTopRow) * rh, bw, rh))) continue;
        // Without ZeroBase the shown number is one higher, e.g. row 0 shows 1.
        if (!FLeftbar.ZeroBase()) ++num;
        QString s = QString::number(num);
        // Example: number 7 with 4 digits shows "0007" with ZeroLead, otherwise "   7".
        s = s.rightJustified(digits, FLeftbar.ZeroLead() ? QLatin1Char('0') : QLatin1Char(' '));
        int y = tm + (r - FTopRow) * rh;
        p.drawText(ib + FLeftbar.LeftMargin(), y + FFontAscent, s);
      }
    }
  }
  (void)lm;
}

void TEditor::PaintRuler(QPainter& p) {
  const int lm = LeftMargin(), cw = FFontWidth;
  // The ruler is 11 pixels high with its edge lines, 10 without.
  const int rhgt = FRuler.Edge() ? 11 : 10;
  const int W = viewport()->width();
  const int g = FRuler.GaugeRange();
  // When wrapping, ticks stop after the wrap width; otherwise the limit is 10000 columns.
  const int limit = FList->WordWrap() ? FList->WrapOption().WrapByte() : 10000;
  QColor bk = Qc(FRuler.BkColor(), FColor), ink = Qc(FRuler.Color(), FFontColor), mark = Qc(FRuler.MarkColor(), FFontColor);
  p.fillRect(QRect(0, 0, W, rhgt), bk);
  p.save();
  p.setClipRect(QRect(lm, 0, W - lm, rhgt));
  int bottom = FRuler.Edge() ? rhgt - 2 : rhgt - 1;
  for (int col = FTopCol; col <= FTopCol + FColCount + 1; ++col) {
    int x = lm + (col - FTopCol) * cw;
    // The caret's column cell is filled in the marker colour before the ticks, so the tick stays
    // on top.
    if (col == FCol) {
      p.fillRect(QRect(x + 1, 0, cw - 1, bottom), mark);
    }
    if (col > limit) continue;
    // Tick heights: full at multiples of the range, from y 3 at half the range, from y 6
    // otherwise; e.g. range 10 gives full at 20, from 3 at 25, from 6 at 21.
    int y0 = col % g == 0 ? 0 : (col % g == g / 2 ? 3 : 6);
    p.fillRect(QRect(x, y0, 1, bottom - y0), ink);
    if (col % g == 0) {
      QString num = QString::number(col);
      int nx = x + 1;
      for (QChar ch : num) {
        int d = ch.digitValue();
        QColor c = ink;
        for (int gx = 0; gx < 5; ++gx) {
          int cx = nx + gx;
          int ccol = FTopCol + (cx - lm) / cw;
          // Digit pixels falling in the caret column use the background colour so they stay
          // visible on the marker fill.
          QColor use = ccol == FCol ? bk : c;
          for (int gy = 0; gy < 9; ++gy)
            if (PaintDigitInk(d, gx, gy)) p.fillRect(cx, gy, 1, 1, use);
        }
        // Digit 1 advances 3 pixels, every other digit 5.
        nx += d == 1 ? 3 : 5;
      }
    }
  }
  p.restore();
  // The edge is a white line over a grey line along the ruler's bottom.
  if (FRuler.Edge()) {
    p.fillRect(QRect(0, rhgt - 2, W, 1), Qt::white);
    p.fillRect(QRect(0, rhgt - 1, W, 1), Qt::gray);
  }
}

}  // namespace kx
