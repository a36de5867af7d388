/*
 * Builds the whole dialog in one pass from a finished cost breakdown and opens it as the last
 * step. The texts are written once, in the language and style of the given context, so a later
 * change of either does not reach an open dialog. The cost rows are first described as data, and
 * one loop then turns each into a clickable head and a part below it. The click handlers share the
 * lists of heads and parts and the number of the open row, which live as long as the handlers do.
 */
#include "app/features/workspace/presentation/deal_ticket_fees_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/core/theme/app_theme_style.h"
#include "app/core/widgets/app_theme.h"
#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/workspace/domain/workspace_texts.h"
#include "domain/models/broker/broker_vocabulary.h"

namespace zedevid {

namespace {

namespace wft = workspace_texts;

// Takes the red, green and blue of the colour and puts the given opacity in place of its own
// alpha: pure red at 0.5 gives "rgba(255,0,0,0.5)".
QString feesRgba(Argb argb, double opacity) {
  const QColor c = toQColor(argb);
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(opacity);
}

// An amount with 2 decimals and the symbol, "unknown" without one.
QString feeAmount(const std::optional<double>& amount, const std::string& symbol, Language l) {
  return qs(dealTicketMoneyText(amount, symbol, l));
}

// One line inside an opened row. A heading uses its label alone. For other lines `hasAmount` says
// that the line carries a figure at all; a line without one, or whose figure is missing, shows
// "-", while the row's head puts the same missing figure through feeAmount.
struct BodyLine {
  const Tr* label;
  bool heading;
  std::optional<double> amount;
  bool hasAmount;
};

}  // namespace

// `view` is read during this call only; the handlers keep no reference to it, so a temporary will
// do. A caller that keeps the returned pointer needs a QPointer or the like, as the layer is
// deleted once it closes.
ModalOverlay* showDealTicketFeesDialog(QWidget* window, const ScreenContext& context, const DealTicketFeesView& view) {
  const Language l = context.language;
  const AppThemeStyle& s = context.style != nullptr ? *context.style : obsidianHybridStyle();
  const std::string& symbol = view.fees.currencySymbol;
  auto* overlay = new ModalOverlay(window, ModalOverlay::Placement::centredDialog, 440);
  overlay->setObjectName(QStringLiteral("ticketFeesLayer"));
  overlay->panel()->setStyleSheet(
      QStringLiteral("QFrame#modalPanel { background: %1; border-radius: 12px; }").arg(feesRgba(s.surface, 1.0)));
  // Turns null when the layer is deleted, so the close handler cannot call into a layer that is
  // gone.
  QPointer<ModalOverlay> guard(overlay);

  auto* header = new QHBoxLayout();
  auto* title = roleLabel(TextStyle::titleMedium, "feesTitle", overlay->panel());
  title->setText(qs(wft::kFeesTitle.str(l)));
  auto* close = new QPushButton(QStringLiteral("✕"), overlay->panel());
  close->setObjectName(QStringLiteral("feesClose"));
  close->setFlat(true);
  close->setToolTip(qs(wft::kClose.str(l)));
  QObject::connect(close, &QPushButton::clicked, overlay, [guard] {
    if (guard) guard->dismiss();
  });
  header->addWidget(title, 1);
  header->addWidget(close);
  overlay->content()->addLayout(header);

  auto* scroll = new QScrollArea(overlay->panel());
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // As tall as the window lets it be, up to 520; it scrolls beyond that.
  scroll->setMaximumHeight(520);
  // Leaves 200 px of the window for what surrounds the scroll area, within 160 to 520. A window
  // 600 high gives 400, one 300 high gives 160 rather than 100, and no window counts as 720, which
  // gives 520.
  scroll->setMinimumHeight(std::max(160, std::min(520, (window != nullptr ? window->height() : 720) - 200)));
  auto* body = new QWidget(scroll);
  body->setObjectName(QStringLiteral("feesBody"));
  auto* column = new QVBoxLayout(body);
  // Room for the scroll bar beside the amounts.
  column->setContentsMargins(0, 0, 16, 0);
  column->setSpacing(8);
  auto* intro = roleLabel(TextStyle::bodySmall, "feesIntro", body);
  intro->setText(qs(wft::kFeesIntro.str(l) + "\n\n" + wft::kFeesMinus.str(l) + "\n" + wft::kFeesMinusReduces.str(l)));
  column->addWidget(intro);
  auto* instrument = roleLabel(TextStyle::labelLarge, "feesInstrument", body);
  instrument->setText(qs(view.instrumentName));
  column->addWidget(instrument);

  // A row as data: the head's title and amount, the lines below it and a note above those lines,
  // null for none.
  struct Row {
    const Tr* title;
    std::optional<double> amount;
    std::vector<BodyLine> lines;
    const Tr* note;
  };
  // The position in this list is the row's number in the object names and in `expanded`. The
  // opening and closing figures appear twice, on the head and on the spread line; the commission
  // and conversion lines carry no figure.
  std::vector<Row> rows = {
      {&wft::kFeesOpening, view.fees.openingCost,
       {{&wft::kFeesProduct, true, std::nullopt, false}, {&wft::kFeesNone, false, std::nullopt, false},
        {&wft::kFeesService, true, std::nullopt, false}, {&wft::kFeesOpeningSpread, false, view.fees.openingCost, true},
        {&wft::kFeesCommission, false, std::nullopt, false}, {&wft::kFeesOpeningConversion, false, std::nullopt, false}},
       nullptr},
      {&wft::kFeesClosing, view.fees.closingCost,
       {{&wft::kFeesProduct, true, std::nullopt, false}, {&wft::kFeesNone, false, std::nullopt, false},
        {&wft::kFeesService, true, std::nullopt, false}, {&wft::kFeesClosingSpread, false, view.fees.closingCost, true},
        {&wft::kFeesCommission, false, std::nullopt, false}, {&wft::kFeesClosingConversion, false, std::nullopt, false}},
       nullptr},
  };
  // Other brokers get two rows. The total below comes from the breakdown and is not added up from
  // the rows here.
  if (BrokerVocabulary::forBroker(view.broker).hasOvernightFinancing) {
    rows.push_back({&wft::kFeesFunding, view.fees.overnightFunding,
                    {{&wft::kFeesProduct, true, std::nullopt, false},
                     {&wft::kFeesOvernight, false, view.fees.overnightFunding, true},
                     {&wft::kFeesService, true, std::nullopt, false},
                     {&wft::kFeesDailyConversion, false, std::nullopt, false}},
                    &wft::kFeesFundingNote});
  }
  // One row open at a time; none at first.
  auto headers = std::make_shared<std::vector<QPushButton*>>();
  // Held by pointer because showExpanded is made while both lists are still empty; a copy taken
  // then would stay empty after the loop fills them.
  auto bodies = std::make_shared<std::vector<QWidget*>>();
  // -1 matches no row, so all parts are closed.
  auto expanded = std::make_shared<int>(-1);
  auto showExpanded = [headers, bodies, expanded] {
    for (std::size_t i = 0; i < bodies->size(); ++i) {
      const bool open = static_cast<int>(i) == *expanded;
      (*bodies)[i]->setVisible(open);
      // Swaps the first character alone, so a head's text has to start with its mark. Both marks
      // are a single QChar, which keeps the rest of the text in place.
      QString text = (*headers)[i]->text();
      text[0] = open ? QChar(0x229F) : QChar(0x229E);  // ⊟ open, ⊞ closed
      (*headers)[i]->setText(text);
    }
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    auto* head = new QPushButton(body);
    head->setObjectName(qs("feesRow_" + std::to_string(i)));
    head->setFlat(true);
    head->setCursor(Qt::PointingHandCursor);
    head->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 0; }"));
    head->setText(QChar(0x229E) + QStringLiteral("  ") + qs(row.title->str(l)) + QStringLiteral("   ") +
                  feeAmount(row.amount, symbol, l));
    auto* part = new QWidget(body);
    part->setObjectName(qs("feesRowBody_" + std::to_string(i)));
    auto* lines = new QVBoxLayout(part);
    lines->setContentsMargins(24, 0, 0, 4);
    lines->setSpacing(2);
    if (row.note != nullptr) {
      auto* note = roleLabel(TextStyle::captionText, "feesNote", part);
      note->setText(qs(row.note->str(l)));
      lines->addWidget(note);
    }
    for (const BodyLine& line : row.lines) {
      if (line.heading) {
        auto* heading = roleLabel(TextStyle::labelMedium, "feesHeading", part);
        heading->setText(qs(line.label->str(l)));
        lines->addWidget(heading);
        continue;
      }
      auto* value = new QHBoxLayout();
      auto* name = roleLabel(TextStyle::bodySmall, "feesLineName", part);
      name->setText(qs(line.label->str(l)));
      auto* amount = roleLabel(TextStyle::bodySmall, "feesLineAmount", part);
      amount->setText(line.hasAmount && line.amount ? feeAmount(line.amount, symbol, l) : QStringLiteral("-"));
      value->addWidget(name, 1);
      value->addWidget(amount);
      lines->addLayout(value);
    }
    column->addWidget(head);
    column->addWidget(part);
    headers->push_back(head);
    bodies->push_back(part);
    const int index = static_cast<int>(i);
    // With row 1 open, a click on row 1 sets -1 and closes it, while a click on row 0 sets 0,
    // which closes row 1 and opens row 0 in the same pass.
    QObject::connect(head, &QPushButton::clicked, overlay, [expanded, index, showExpanded] {
      *expanded = *expanded == index ? -1 : index;
      showExpanded();
    });
  }
  // Child widgets show with their parent unless hidden, so without this first call the dialog
  // would open with all its rows unfolded.
  showExpanded();

  auto* divider = new QFrame(body);
  divider->setFrameShape(QFrame::HLine);
  column->addWidget(divider);
  auto* totalRow = new QHBoxLayout();
  auto* totalName = roleLabel(TextStyle::labelLarge, "feesTotalName", body);
  totalName->setText(qs(wft::kFeesTotal.str(l)));
  auto* total = roleLabel(TextStyle::labelLarge, "feesTotal", body);
  total->setText(feeAmount(view.fees.totalCost, symbol, l));
  totalRow->addWidget(totalName, 1);
  totalRow->addWidget(total);
  column->addLayout(totalRow);
  auto* shareRow = new QHBoxLayout();
  auto* shareText = roleLabel(TextStyle::bodySmall, "feesShareText", body);
  shareText->setText(qs(wft::kFeesShare.str(l)));
  auto* share = roleLabel(TextStyle::labelMedium, "feesShare", body);
  // The figure is taken as a percentage already and is not scaled: 0.1256 reads "0.126 %".
  share->setText(view.fees.totalPercent ? QString::number(*view.fees.totalPercent, 'f', 3) + QStringLiteral(" %")
                                        : qs(wft::kUnknown.str(l)));
  shareRow->addWidget(shareText, 1);
  shareRow->addWidget(share);
  column->addLayout(shareRow);
  auto* inducementsTitle = roleLabel(TextStyle::labelLarge, "feesInducementsTitle", body);
  inducementsTitle->setText(qs(wft::kFeesInducements.str(l)));
  column->addWidget(inducementsTitle);
  auto* inducements = roleLabel(TextStyle::bodySmall, "feesInducements", body);
  // The sentence is joined from the broker's name, two texts and the currency symbol with no
  // spaces added, so the texts must bring their own.
  inducements->setText(qs(std::string(displayName(view.broker)) + wft::kFeesInducementsA.str(l) + symbol +
                          wft::kFeesInducementsB.str(l)));
  column->addWidget(inducements);
  // Takes up the spare height when the rows are shorter than the scroll area, which keeps them
  // together at the top.
  column->addStretch(1);
  scroll->setWidget(body);
  overlay->content()->addWidget(scroll);
  overlay->open();
  return overlay;
}

}  // namespace zedevid
