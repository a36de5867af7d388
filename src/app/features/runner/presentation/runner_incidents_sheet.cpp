/*
 * Shows the incidents recorded for a strategy, as a centred dialog on a wide host and as a
 * draggable bottom sheet on a narrow one. The content widget first shows the latest list the
 * incident service already holds, if there is one, then watches for new lists, and each delivery
 * rebuilds all the cards. The content knows nothing of the layer around it and closes it through a
 * callback. On the sheet, a drag handle sets the height as a fraction of the host's.
 */
#include "app/features/runner/presentation/runner_incidents_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/core/widgets/modal_overlay.h"
#include "app/core/widgets/qt_text.h"
#include "app/features/runner/application/runner_incidents_streams.h"
#include "app/features/runner/presentation/runner_deployment_texts.h"
#include "app/features/runner/presentation/runner_formatting.h"
#include "app/features/runner/presentation/runner_widgets_common.h"

namespace zedevid {
namespace rdt = runner_deployment_texts;
using namespace runner_ui;

// `inDialog` doesn't change the layout built here; it is only recorded as a property. `close` may
// be empty, in which case the button does nothing.
RunnerIncidentsContent::RunnerIncidentsContent(const RunnerScreenServices& services, const std::string& strategyId,
                                               const std::string& subtitle, bool inDialog, std::function<void()> close,
                                               QWidget* parent)
    : QWidget(parent), services_(services) {
  setObjectName(QStringLiteral("runnerIncidents"));
  setProperty("inDialog", inDialog);
  const Language language = services_.context.language;
  auto* v = new QVBoxLayout(this);
  auto* header = new QHBoxLayout();
  auto* titles = new QVBoxLayout();
  titles->addWidget(label(rdt::kAuditTitle.str(language), this, "incidentsTitle", false));
  titles->addWidget(label(subtitle, this, "incidentsSubtitle", false));
  header->addLayout(titles, 1);
  auto* closeButton = new QPushButton(QStringLiteral("✕"), this);
  closeButton->setObjectName(QStringLiteral("incidentsClose"));
  closeButton->setFlat(true);
  connect(closeButton, &QPushButton::clicked, this, [close] {
    if (close) close();
  });
  header->addWidget(closeButton, 0, Qt::AlignTop);
  v->addLayout(header);
  status_ = label("", this, "incidentsStatus");
  status_->setAlignment(Qt::AlignCenter);
  v->addWidget(status_);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("incidentsScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* holder = new QWidget(scroll);
  list_ = new QVBoxLayout(holder);
  list_->setSpacing(10);
  // This stretch stays the last item for good: it pushes the cards to the top, and setIncidents
  // counts on it when clearing and inserting.
  list_->addStretch(1);
  scroll->setWidget(holder);
  v->addWidget(scroll, 1);
  // Without the service the error text stays and nothing is watched.
  if (!services_.incidents) {
    status_->setText(qs(rdt::kErrorPrefix.str(language) + "no backend"));
    return;
  }
  // A list already held is drawn at once; otherwise "…" stands until the first delivery.
  if (const auto last = services_.incidents->latest(strategyId)) {
    setIncidents(*last);
  } else {
    status_->setText(QStringLiteral("…"));
  }
  // Subscribed last, because the callback uses `list_` and `status_`.
  subscription_ = services_.incidents->watch(strategyId, [this](const std::vector<RunnerIncident>& list) { setIncidents(list); });
}

// Replaces the whole list rather than merging, so the cards follow the order and content of
// `incidents` exactly.
void RunnerIncidentsContent::setIncidents(const std::vector<RunnerIncident>& incidents) {
  const Language language = services_.context.language;
  const AppThemeStyle& style = styleOf(services_.context);
  // Stops at one item to spare the trailing stretch. takeAt() hands the layout item to the caller,
  // and deleting that item doesn't delete its widget, so the two are disposed of separately.
  while (list_->count() > 1) {
    QLayoutItem* item = list_->takeAt(0);
    if (QWidget* w = item->widget()) dropLater(w);
    delete item;
  }
  // The status line gives way to the cards, which also removes an earlier "…".
  status_->setVisible(incidents.empty());
  if (incidents.empty()) {
    status_->setText(qs("✓\n" + rdt::kNoIncidents.str(language) + "\n" + rdt::kNoIncidentsSub.str(language)));
    status_->setProperty("empty", true);
    return;
  }
  for (std::size_t i = 0; i < incidents.size(); ++i) {
    const RunnerIncident& incident = incidents[i];
    // Any event type other than the two failover ones is drawn as neutral, with the outline colour
    // and a plain bullet.
    const bool executed = incident.eventType == "FAILOVER_EXECUTED";
    // A failed failover needs the trader: drawn as an error, not as a neutral entry.
    const bool failed = incident.eventType == "FAILOVER_FAILED";
    const Argb colour = executed ? style.warning : failed ? style.error : style.outline;
    const char* role = executed ? "warning" : failed ? "error" : "neutral";
    // Created without a parent; inserting it into `list_` below gives it to the scrolled holder.
    auto* card = new QFrame();
    card->setObjectName(QStringLiteral("incidentCard%1").arg(i));
    card->setProperty("colourRole", QString::fromLatin1(role));
    // The selector names this card alone, so the labels inside, which are QFrames too, don't get a
    // border of their own.
    card->setStyleSheet(QStringLiteral("#incidentCard%1{border:1px solid %2;border-radius:10px;}").arg(i).arg(rgba(colour, 0.6)));
    auto* c = new QVBoxLayout(card);
    auto* top = new QHBoxLayout();
    auto* event = label((executed || failed ? "⚠ " : "• ") + incident.eventType, card, nullptr, false);
    event->setObjectName(QStringLiteral("incidentEvent%1").arg(i));
    setColourRole(event, role, colour);
    top->addWidget(event, 1);
    auto* time = label(formatIncidentTime(incident.createdAt, language), card, nullptr, false);
    time->setObjectName(QStringLiteral("incidentTime%1").arg(i));
    top->addWidget(time);
    c->addLayout(top);
    auto* reason = label(incident.triggerReason, card);
    reason->setObjectName(QStringLiteral("incidentReason%1").arg(i));
    c->addWidget(reason);
    auto* channel = label(rdt::kChannel.str(language) + incidentChannelText(incident.executedVia, language), card, nullptr, false);
    channel->setObjectName(QStringLiteral("incidentChannel%1").arg(i));
    c->addWidget(channel);
    // Position i is always just before the stretch, as i cards have been inserted so far.
    list_->insertWidget(static_cast<int>(i), card);
  }
}

// `sheet` is the widget resized and `host` the one its height is measured against; neither is
// owned through these pointers. The sheet gets its starting height here, before any drag.
SheetDragHandle::SheetDragHandle(QWidget* sheet, QWidget* host, QWidget* parent) : QWidget(parent), sheet_(sheet), host_(host) {
  setObjectName(QStringLiteral("sheetDragHandle"));
  setFixedHeight(18);
  setCursor(Qt::SizeVerCursor);
  auto* bar = new QFrame(this);
  bar->setFixedSize(40, 4);
  bar->setStyleSheet(QStringLiteral("background:rgba(255,255,255,90);border-radius:2px;"));
  auto* h = new QHBoxLayout(this);
  h->addStretch(1);
  h->addWidget(bar);
  h->addStretch(1);
  setFraction(kStart);
}

// The only place that sets the sheet's height, so the limits hold for the start and for every
// drag. On a host 800 px high, a fraction of 0.5 within the limits gives 400 px.
void SheetDragHandle::setFraction(double fraction) {
  fraction_ = std::clamp(fraction, kMin, kMax);
  sheet_->setFixedHeight(static_cast<int>(host_->height() * fraction_));
}

void SheetDragHandle::mousePressEvent(QMouseEvent* event) {
  // Global coordinates are needed, since the handle moves with the sheet's top edge while it is
  // dragged and local ones would shift under the pointer.
  pressY_ = static_cast<int>(event->globalPosition().y());
  pressFraction_ = fraction_;
  event->accept();
}

void SheetDragHandle::mouseMoveEvent(QMouseEvent* event) {
  const int dy = static_cast<int>(event->globalPosition().y()) - pressY_;
  // Dragging up makes the sheet taller.
  if (host_->height() > 0) setFraction(pressFraction_ - static_cast<double>(dy) / host_->height());
  event->accept();
}

// The form is chosen once, from the host's width at opening: 1024 px or more gives the dialog. The
// returned overlay is already open.
ModalOverlay* showRunnerIncidentsSheet(QWidget* host, const RunnerScreenServices& services, const std::string& strategyId,
                                       const std::string& subtitle) {
  const bool desktop = host->width() >= 1024;
  auto* overlay = new ModalOverlay(host, desktop ? ModalOverlay::Placement::centredDialog : ModalOverlay::Placement::bottomSheet,
                                   desktop ? 620 : 100000);
  overlay->setObjectName(desktop ? QStringLiteral("incidentsDialogLayer") : QStringLiteral("incidentsSheetLayer"));
  auto* content = new RunnerIncidentsContent(services, strategyId, subtitle, desktop, [overlay] { overlay->dismiss(); }, overlay->panel());
  if (desktop) {
    // At most 650 px, with 48 px of the host left free: a 600 px host gives 552. The inner max
    // keeps the height from going negative on a host under 48 px.
    content->setFixedHeight(std::min(650, std::max(0, host->height() - 48)));
    overlay->content()->addWidget(content);
  } else {
    auto* sheet = new QWidget(overlay->panel());
    sheet->setObjectName(QStringLiteral("incidentsSheet"));
    auto* s = new QVBoxLayout(sheet);
    s->setContentsMargins(0, 0, 0, 0);
    // The sheet is passed twice: as the widget to resize and as the handle's parent, so the handle
    // can't outlive what it resizes.
    s->addWidget(new SheetDragHandle(sheet, host, sheet));
    // The content takes all the height left under the handle, so a drag changes how much of the
    // list is visible.
    s->addWidget(content, 1);
    overlay->content()->addWidget(sheet);
  }
  overlay->open();
  return overlay;
}

}  // namespace zedevid
