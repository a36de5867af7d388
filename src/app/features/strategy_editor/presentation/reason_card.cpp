// One reason's card in the builder: its name, conditions, met mark and actions.

#include "app/features/strategy_editor/presentation/strategy_builder_panel.h"
#include "app/features/strategy_editor/presentation/strategy_builder_parts.h"

namespace zedevid {

// ---- Card ----

ReasonCard::ReasonCard(StrategyBuilderPanel& panel, const Reason& reason, QWidget* parent)
    : QFrame(parent), panel_(panel), reasonId_(reason.id()), loop_(panel.container().read(eventLoopProvider)) {
  setObjectName(QStringLiteral("reasonCard.") + qs(reasonId_));
  // The style sheet below selects on this property. A bare QFrame selector would also match the
  // labels inside the card, since QLabel derives from QFrame, and would give each of them the
  // border.
  setProperty("editorRole", QStringLiteral("card"));
  setFrameShape(QFrame::StyledPanel);
  // The border's room; its colours are painted from the met flag.
  setStyleSheet(QStringLiteral("QFrame[editorRole=\"card\"] { border: 1px solid transparent; border-left: 4px solid transparent; "
                               "border-radius: 10px; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 10, 12, 10);
  auto* head = new QHBoxLayout;
  handle_ = new QLabel(QStringLiteral("\u2630"), this);
  handle_->setObjectName(QStringLiteral("reasonDragHandle"));
  handle_->setCursor(Qt::OpenHandCursor);
  nameLabel_ = new ClampedLabel(2, this);
  nameLabel_->setObjectName(QStringLiteral("reasonNameText"));
  nameField_ = new QLineEdit(this);
  nameField_->setObjectName(QStringLiteral("reasonName"));
  // Filled once: a later change of the reason does not overwrite what is being typed.
  nameField_->setText(qs(reason.reason()));
  head->addWidget(handle_);
  // The label and the field share this place with equal stretch; showReason shows the field in
  // edit mode and the label otherwise, so one of them takes the free width.
  head->addWidget(nameLabel_, 1);
  head->addWidget(nameField_, 1);
  column->addLayout(head);
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("reasonCount"));
  summary_ = new ClampedLabel(2, this);
  summary_->setObjectName(QStringLiteral("reasonSummary"));
  column->addWidget(count_);
  column->addWidget(summary_);

  // One parent for the edit-mode controls, so showReason shows or hides them with a single call.
  settings_ = new QWidget(this);
  auto* settings = new QVBoxLayout(settings_);
  settings->setContentsMargins(0, 4, 0, 4);
  settings->setSpacing(8);
  remove_ = new QPushButton(settings_);
  remove_->setObjectName(QStringLiteral("deleteReason"));
  remove_->setStyleSheet(QStringLiteral("QPushButton { background: #ef4444; color: white; padding: 6px; border-radius: 6px; }"));
  enable_ = new QCheckBox(settings_);
  enable_->setObjectName(QStringLiteral("reasonEnable"));
  inversion_ = new QComboBox(settings_);
  inversion_->setObjectName(QStringLiteral("reasonInversion"));
  // The order matters: both the activated handler and showReason take index 1 for isInverted and 0
  // otherwise. The item data holds the enumerator's name, which the handler turns back into the
  // enum value.
  inversion_->addItem(QStringLiteral("isNotInverted"), QStringLiteral("isNotInverted"));
  inversion_->addItem(QStringLiteral("isInverted"), QStringLiteral("isInverted"));
  ticket_ = new QComboBox(settings_);
  ticket_->setObjectName(QStringLiteral("reasonDealTicket"));
  auto* adds = new QHBoxLayout;
  addComposite_ = new QPushButton(settings_);
  addTemplate_ = new QPushButton(settings_);
  addRing_ = addBusyRing(addComposite_, RingPlace::icon);
  adds->addWidget(addComposite_);
  adds->addWidget(addTemplate_);
  settings->addWidget(remove_);
  settings->addWidget(enable_);
  settings->addWidget(inversion_);
  settings->addWidget(ticket_);
  settings->addLayout(adds);
  column->addWidget(settings_);
  bpShrinkable({nameField_, nameLabel_, count_, remove_, enable_, inversion_, ticket_, addComposite_, addTemplate_});
  // Holds one line widget per composite; showReason empties and refills this layout, so nothing
  // else should be added to it.
  rows_ = new QVBoxLayout;
  rows_->setSpacing(6);
  column->addLayout(rows_);

  // textEdited comes from the user's typing and not from setText, so filling the field in code
  // never schedules a save.
  connect(nameField_, &QLineEdit::textEdited, this, [this](const QString& text) { scheduleNameSave(toStd(text)); });
  // Store first: the controls show the engine's value until a good write changes it there.
  connect(enable_, &QCheckBox::clicked, this, [this](bool on) {
    // reason_ is empty until the first showReason; a click before that has nothing to act on.
    if (!reason_) return;
    // A second reference keeps this Reason alive to the end of the handler, even if a showReason
    // during the action replaces reason_.
    const auto reason = reason_;
    {
      const QSignalBlocker block(enable_);
      // By the time clicked arrives the box has already flipped, so it is put back. With an
      // enabled reason, a click gives on = false, the box returns to checked, and false goes to
      // the action; the box clears when showReason brings the changed reason.
      enable_->setChecked(reason->isEnable());
    }
    showToggleReasonEnableAction(panel_.strategyId(), panel_.actionContext(), *reason, panel_.container(), panel_.engine(), on);
  });
  // activated comes from the user's choice and not from setCurrentIndex, so refreshing the card
  // starts no write.
  connect(inversion_, &QComboBox::activated, this, [this](int index) {
    if (!reason_ || index < 0) return;
    const auto type = enumFromName<InvertedType>(toStd(inversion_->itemData(index).toString()));
    {
      const QSignalBlocker block(inversion_);
      inversion_->setCurrentIndex(reason_->invertedType() == InvertedType::isInverted ? 1 : 0);
    }
    if (type) showChangeReasonInvertedTypeAction(panel_.strategyId(), panel_.actionContext(), *type, *reason_, panel_.container(), panel_.engine());
  });
  connect(ticket_, &QComboBox::activated, this, [this](int index) {
    if (!reason_ || index < 0) return;
    // The choice is read by the signal's index before the box is put back to the stored ticket;
    // reading the current item afterwards would give the old ticket.
    const QString id = ticket_->itemData(index).toString();
    {
      const QSignalBlocker block(ticket_);
      ticket_->setCurrentIndex(reason_->dealTicketId() ? ticket_->findData(qs(*reason_->dealTicketId())) : 0);
    }
    showChangeReasonDealTicketAction(panel_.strategyId(), panel_.actionContext(),
                                     id.isEmpty() ? std::nullopt : std::optional<std::string>(toStd(id)), *reason_,
                                     panel_.container(), panel_.engine());
  });
  connect(remove_, &QPushButton::clicked, this, [this] {
    // The language is read at the click, not when the card is built, so the question follows a
    // later change of language.
    const Language l = panel_.actionContext().language;
    confirm(bpT(kBpDeleteReason, l), bpT(kBpDeleteReasonText, l), bpT(kBpDelete, l), [this] {
      showDeleteReasonAction(panel_.strategyId(), panel_.actionContext(), reasonId_, panel_.container(), panel_.engine());
    });
  });
  connect(addComposite_, &QPushButton::clicked, this, [this] {
    // The host's callbacks are optional; with an unset one the button does nothing.
    if (panel_.host().addComposite) panel_.host().addComposite(reasonId_);
  });
  connect(addTemplate_, &QPushButton::clicked, this, [this] {
    if (panel_.host().addCompositeTemplate) panel_.host().addCompositeTemplate(reasonId_);
  });
}

ReasonCard::~ReasonCard() {
  // A name typed less than the delay before the card goes is not saved.
  if (nameTimer_) loop_->cancel(*nameTimer_);
}

void ReasonCard::scheduleNameSave(const std::string& text) {
  // Each edit replaces the pending save, so a burst of typing is saved once, 500 ms after its last
  // key: edits at 0, 200 and 400 ms give one save at 900 ms, with the last text.
  if (nameTimer_) loop_->cancel(*nameTimer_);
  std::weak_ptr<int> alive = alive_;
  nameTimer_ = loop_->schedule(std::chrono::milliseconds(500), [this, alive, text] {
    // Tested before any member is touched, because the callback holds a bare this; alive_ goes
    // with the card, and the weak pointer then reports it expired.
    if (alive.expired()) return;
    // This timer has fired, so its handle is dropped; otherwise the next edit or the destructor
    // would cancel a timer that has already run.
    nameTimer_.reset();
    // The name is saved against the reason shown when the delay ends, which may be newer than the
    // one shown while typing.
    if (reason_) saveReasonName(panel_.strategyId(), panel_.actionContext(), *reason_, text, panel_.container(), panel_.engine());
  });
}

// Asks without blocking: the method returns at once, and the continuation runs later from the
// event loop if the accepting button is clicked. The box is a child of the card, so a card that
// goes takes its unanswered question along and nothing runs. Continuations should therefore
// capture by value whatever they need from the caller.
void ReasonCard::confirm(const QString& title, const QString& text, const QString& yes, std::function<void()> then) {
  auto* box = new QMessageBox(QMessageBox::Question, title, text, QMessageBox::NoButton, this);
  box->setObjectName(QStringLiteral("editorConfirmation"));
  auto* cancel = box->addButton(bpT(kBpCancel, panel_.actionContext().language), QMessageBox::RejectRole);
  cancel->setObjectName(QStringLiteral("confirmNo"));
  auto* ok = box->addButton(yes, QMessageBox::AcceptRole);
  ok->setObjectName(QStringLiteral("confirmYes"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  std::weak_ptr<int> alive = alive_;
  connect(box, &QMessageBox::buttonClicked, this, [ok, alive, then = std::move(then)](QAbstractButton* clicked) {
    // Other buttons also emit this signal, so the clicked one is compared with the accepting
    // button.
    if (!alive.expired() && clicked == ok) then();
  });
  box->open();
}

void ReasonCard::mousePressEvent(QMouseEvent* event) {
  // A plain QLabel does not accept mouse presses, so a press on the handle reaches the card, with
  // its position in the card's coordinates. That is also the system of handle_->geometry(), which
  // lets mouseMoveEvent compare the two directly.
  pressAt_ = event->position().toPoint();
  QFrame::mousePressEvent(event);
}

void ReasonCard::mouseMoveEvent(QMouseEvent* event) {
  // A drag needs edit mode, the left button held, a shown reason and enough travel. The distance
  // is the sum of both axes: with a start distance of 10, a move of 4 across and 6 down is enough.
  // The handle is tested at the press point, not the current one, as the pointer may have left the
  // small handle by then.
  if (!editMode_ || !(event->buttons() & Qt::LeftButton) || !reason_ ||
      (event->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance() ||
      !handle_->geometry().contains(pressAt_)) {
    return QFrame::mouseMoveEvent(event);
  }
  auto* drag = new QDrag(this);
  auto* data = new QMimeData;
  // The payload is UTF-8 text of two lines, the reason's id and its category's name; whatever
  // reads this MIME type depends on that order.
  data->setData(QString::fromLatin1(kReasonDragMime),
                (qs(reasonId_) + QStringLiteral("\n") + qs(std::string(enumName(reason_->category())))).toUtf8());
  drag->setMimeData(data);
  // Grabs at most the top-left 260 by 40 pixels, so a tall card with many composites is dragged as
  // its heading. The minimum with the card's own size keeps the grab inside it.
  drag->setPixmap(grab(QRect(0, 0, std::min(width(), 260), std::min(height(), 40))));
  // exec below returns when the drag ends, so the handle stays faded for the whole drag and then
  // gets its normal look back.
  handle_->setStyleSheet(QStringLiteral("color: rgba(128,128,128,0.25);"));
  drag->exec(Qt::MoveAction);
  handle_->setStyleSheet(QString());
}

void ReasonCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool met = met_.value_or(false);
  // Moved in by half a pixel so that the one-pixel pen falls on whole pixels and is not cut at the
  // widget's edge.
  const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath outline;
  outline.addRoundedRect(bounds, 10, 10);
  if (met) painter.fillPath(outline, QColor(34, 197, 94, 10));
  painter.setPen(QPen(met ? QColor(34, 197, 94, 77) : QColor(100, 116, 139, 102), met ? 1.2 : 1.0));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(outline);
  // The thick left edge follows the rounded corners.
  painter.setClipPath(outline);
  painter.fillRect(QRectF(0, 0, 4, height()), met ? QColor(0x22, 0xc5, 0x5e) : QColor(0x64, 0x74, 0x8b));
}

// Brings the whole card in line with a reason and may be called often. The costly parts, namely
// repainting, the name's style, the ticket list and the composite rows, are each guarded by the
// state last shown, so a call with nothing new does little. The name field's text is left alone.
void ReasonCard::showReason(const Reason& reason, bool editMode, Language language) {
  // A copy of its own: the button, timer and drag handlers use the reason long after this call has
  // returned.
  reason_ = std::make_shared<const Reason>(reason);
  editMode_ = editMode;
  const bool met = bpMetNow(panel_.engine(), reason);
  // met_ starts empty, and an empty optional differs from both true and false, so the first call
  // always sets the property.
  if (met_ != met) {
    // Drawn by paintEvent: a flip repaints the card alone, with no style-sheet pass.
    met_ = met;
    setProperty("met", met);
    update();
  }
  handle_->setVisible(editMode);
  handle_->setToolTip(bpT(kBpDragTip, language));
  nameLabel_->setVisible(!editMode);
  nameLabel_->setFullText(qs(reason.reason()));
  if (nameEnabled_ != reason.isEnable()) {
    nameEnabled_ = reason.isEnable();
    nameLabel_->setStyleSheet(reason.isEnable() ? QStringLiteral("font-weight: 600;") : QStringLiteral("color: #94a3b8;"));
  }
  nameField_->setVisible(editMode);
  nameField_->setPlaceholderText(bpT(kBpReasonName, language));
  const std::size_t n = reason.compositeConditions().size();
  // "1 condition", "2 conditions"; Russian counts after its label.
  const bool one = pluralCategory(language, static_cast<std::int64_t>(n)) == PluralCategory::one;
  count_->setText(language == Language::ru ? QStringLiteral("Условий: %1").arg(n)
                                           : (one ? QStringLiteral("%1 condition") : QStringLiteral("%1 conditions")).arg(n));
  summary_->setVisible(n > 0);

  settings_->setVisible(editMode);
  // Any builder operation running disables every delete button (only shown in edit mode).
  const bool busy = editMode && panel_.container().read(strategyBuilderControllerProvider).isLoading();
  remove_->setText(busy ? bpT(kBpDeletingReason, language) : bpT(kBpDeleteReason, language));
  remove_->setEnabled(!busy);
  {
    // The blockers last to the end of this block, so clearing and refilling the ticket list is
    // silent as well.
    const QSignalBlocker a(enable_), b(inversion_), c(ticket_);
    enable_->setText(bpT(kBpEnable, language));
    enable_->setChecked(reason.isEnable());
    inversion_->setToolTip(bpT(kBpInversionType, language));
    inversion_->setCurrentIndex(reason.invertedType() == InvertedType::isInverted ? 1 : 0);
    // The list is filled again only when the tickets, the language or the choice change.
    std::string key = std::to_string(static_cast<int>(language)) + "|" + reason.dealTicketId().value_or("");
    // The key joins the language, the chosen ticket and each ticket's id and name. With language
    // 0, ticket t2 chosen and two tickets it reads "0|t2|t1=Main|t2=Spare"; renaming Main or
    // choosing t1 gives another key and a refill.
    if (const StrategyProperties* p = panel_.engine().properties()) {
      for (const auto& ticket : p->dealTickets()) key += "|" + ticket.id() + "=" + ticket.name();
    }
    if (key != ticketKey_) {
      ticketKey_ = key;
      ticket_->clear();
      ticket_->setToolTip(bpT(kBpDealTicket, language));
      // Stays first: index 0 means no ticket of its own here and in the activated handler, and its
      // empty data becomes nullopt there.
      ticket_->addItem(bpT(kBpDefaultTicket, language), QString());
      if (const StrategyProperties* p = panel_.engine().properties()) {
        for (const auto& ticket : p->dealTickets()) ticket_->addItem(qs(ticket.name()), qs(ticket.id()));
      }
      // findData gives -1 for a ticket that is no longer in the list, which leaves the box without
      // a selection rather than showing the default.
      const int at = reason.dealTicketId() ? ticket_->findData(qs(*reason.dealTicketId())) : 0;
      ticket_->setCurrentIndex(at);
    }
  }
  // The row is part of the object names of the add buttons and the tiles. It also goes into the
  // shape below, so a card that moves builds its tiles again under their new names.
  const int row = panel_.rowIndexOf(reasonId_);
  addComposite_->setObjectName(QStringLiteral("addComposite_%1").arg(row));
  // While its new composite is being saved both controls wait, the first with a ring.
  const bool adding = panel_.host().addingComposite && panel_.host().addingComposite(reasonId_);
  addComposite_->setText(adding ? bpT(kBpAddingComposite, language) : QStringLiteral("+ ") + bpT(kBpAddComposite, language));
  if (adding) {
    QPixmap room(16, 16);  // keeps the ring's place before the text
    room.fill(Qt::transparent);
    addComposite_->setIcon(QIcon(room));
  } else {
    addComposite_->setIcon(QIcon());
  }
  addComposite_->setEnabled(!adding);
  addRing_->setSpinning(adding);
  addTemplate_->setObjectName(QStringLiteral("addTemplate_%1").arg(row));
  addTemplate_->setText(bpT(kBpTemplates, language));
  addTemplate_->setEnabled(!adding);

  // The composite rows are built again only when what they show changes.
  std::string shape = std::to_string(row) + (editMode ? "e" : "v") + std::to_string(static_cast<int>(language));
  // Static, so that the pointer below stays valid; it remains the target when the parser has no
  // entry for this reason, and the card then shows no rows.
  static const std::vector<CompositeConditionString> kNone;
  const std::vector<CompositeConditionString>* found = &kNone;
  if (const auto& rows = panel_.engine().conditionParser().reasonStrings()) {
    for (const auto& [r, composites] : *rows) {
      if (r.id() == reasonId_) found = &composites;
    }
  }
  const std::vector<CompositeConditionString>& stored = *found;
  // Whether a composite is met at the chart's hovered bar, the newest candle when none is hovered;
  // a bar the engine's feed does not have (an empty feed has none) is not met.
  const std::int64_t at = panel_.container().read(chartHoverIndexProvider).value_or(0);
  auto metOf = [this, at](const std::string& compositeId) {
    // The sign is tested before the cast, since a negative index would become a huge unsigned one.
    // With five candles, index 4 is checked and index 5 is not met.
    if (!reason_ || at < 0 || static_cast<std::size_t>(at) >= panel_.engine().candlesFeed().length()) return false;
    // The rows come from the stored strings, but the check needs the compiled composites, so the
    // two are matched by id. A stored composite with no compiled partner counts as not met.
    for (const auto& live : reason_->compositeConditions()) {
      if (live && live->id() == compositeId) return live->checkAt(at);
    }
    return false;
  };
  // The rows are built again only when what they show changes; a met flag that flips restyles its
  // row in place.
  if (shape == shape_ && stored == lastStored_) {
    // Bound by reference, so that writing shown records the new state for the next comparison. The
    // casts below rely on the rebuild putting a MetTile and a MetMark into these places.
    for (auto& [id, tile, mark, shown] : metRows_) {
      const bool now = metOf(id);
      if (now == shown) continue;
      shown = now;
      static_cast<MetTile*>(tile)->setMet(now);
      static_cast<MetMark*>(mark)->setMet(now);
    }
    return;
  }
  lastStored_ = stored;
  if (n > 0) summary_->setFullText(qs(ConditionSummaryFormatter::formatReasonFromCompiled(reason, language, bpIndicatorTitles(language))));
  shape_ = shape;
  // Emptied together with the rows, because its entries point at the tiles and marks that are
  // about to be deleted.
  metRows_.clear();
  // takeAt hands over the layout item but leaves its widget a child of the card. The widget is
  // hidden at once and deleted later, because this call may come from a click handler of that very
  // row, whose button must outlive its own signal.
  while (auto* item = rows_->takeAt(0)) {
    if (auto* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  int index = 0;
  for (const auto& composite : stored) {
    auto* line = new QWidget(this);
    auto* lineRow = new QHBoxLayout(line);
    lineRow->setContentsMargins(0, 0, 0, 0);
    const std::string summary = ConditionSummaryFormatter::formatComposite(composite, language, bpIndicatorTitles(language));
    auto* tile = new MetTile(line);
    tile->setObjectName(QStringLiteral("compositeCard_%1_%2").arg(row).arg(index));
    // The summary is dropped when it only repeats the name: a composite named exactly as its
    // summary shows one text, not the same text twice.
    tile->setLines(summary.empty() || summary == composite.name() ? QString() : qs(summary),
                   qs(getLocalizedConditionName(composite.name(), nullptr, language)));
    const bool met = metOf(composite.id());
    bpShrinkable({tile});
    // Copied for the handler, which runs long after the loop's reference to the composite has
    // gone.
    const std::string compositeId = composite.id();
    connect(tile, &QPushButton::clicked, this, [this, compositeId] {
      if (panel_.host().editComposite) panel_.host().editComposite(reasonId_, compositeId);
    });
    lineRow->addWidget(tile, 1);
    auto* mark = new MetMark(line);
    mark->setObjectName(QStringLiteral("compositeMet_%1_%2").arg(row).arg(index));
    // The first setMet on a new tile always takes effect, even for false, since its "met" property
    // is not yet set.
    tile->setMet(met);
    mark->setMet(met);
    metRows_.emplace_back(composite.id(), tile, mark, met);
    lineRow->addWidget(mark);
    new MetMarkFit(line, mark);
    if (editMode) {
      // The mouse's stand-ins for the row's swipes: copy to close, delete.
      auto* copy = new QPushButton(QStringLiteral("+"), line);
      copy->setObjectName(QStringLiteral("copyToClose_%1_%2").arg(row).arg(index));
      copy->setToolTip(bpT(kBpAddToClose, language));
      copy->setFixedSize(32, 32);
      copy->setStyleSheet(QStringLiteral("padding: 0px; color: #22c55e; font-weight: 700;"));
      auto* drop = new QPushButton(QStringLiteral("\u2715"), line);
      drop->setObjectName(QStringLiteral("deleteComposite_%1_%2").arg(row).arg(index));
      drop->setToolTip(bpT(kBpDelete, language));
      drop->setFixedSize(32, 32);
      drop->setStyleSheet(QStringLiteral("padding: 0px; color: #ef4444; font-weight: 700;"));
      lineRow->addWidget(copy);
      lineRow->addWidget(drop);
      // The row's swipes as drags: towards the start deletes, towards the end copies to close.
      installRowSwipe(tile, line, [drop] { drop->click(); }, [copy] { copy->click(); });
      // The composite is captured whole, so the copy made is the one the user was asked about,
      // even if the stored list changes while the question is open. The reason's category is read
      // after the answer.
      connect(copy, &QPushButton::clicked, this, [this, composite] {
        const Language l = panel_.actionContext().language;
        confirm(bpT(kBpAddToClose, l), bpT(kBpAddToCloseText, l), bpT(kBpAddToClose, l), [this, composite] {
          if (!reason_) return;
          showCopyToCloseAction(panel_.strategyId(), panel_.actionContext(), composite, reason_->category(),
                                panel_.container(), panel_.engine());
        });
      });
      // Deletion goes by id and not by row index, so a list that changes while the question is
      // open does not shift it to another composite.
      connect(drop, &QPushButton::clicked, this, [this, composite] {
        const Language l = panel_.actionContext().language;
        confirm(bpT(kBpDeleteComposite, l) + qs(composite.name()), bpT(kBpDeleteCompositeText, l), bpT(kBpDelete, l), [this, composite] {
          showDeleteCompositeAction(panel_.strategyId(), panel_.actionContext(), reasonId_, composite.id(),
                                    panel_.container(), panel_.engine());
        });
      });
    }
    rows_->addWidget(line);
    ++index;
  }
}

}  // namespace zedevid
