/*
 * Lays out the question in the constructor and answers through QDialog's result alone: confirm
 * accepts, cancel rejects. It forks nothing itself, which leaves the action to the caller. The
 * texts are set once, so a change of language needs a new dialog.
 */
#include "app/features/community/presentation/fork_strategy_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/widgets/qt_text.h"
#include "app/core/widgets/role_widgets.h"
#include "app/features/community/domain/leaderboard_filter.h"
#include "app/features/community/domain/leaderboard_table.h"
#include "app/features/community/presentation/community_texts.h"

namespace zedevid {

namespace cmt = community_texts;

ForkStrategyDialog::ForkStrategyDialog(const StrategyModel& strategy, Language language, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("forkDialog"));
  setWindowTitle(qs(cmt::kForkTitle.in(language)));
  auto* layout = new QVBoxLayout(this);
  auto* title = roleLabel(TextStyle::titleLarge, "forkTitle", this);
  title->setText(qs(cmt::kForkTitle.in(language)));
  auto* body = roleLabel(TextStyle::bodyMedium, "forkBody", this);
  // The body and the rule are whole sentences whose length varies with the language, so both wrap
  // instead of widening the dialog.
  body->setWordWrap(true);
  // kForkBody ends in a colon and a space, so the quoted name completes its last sentence.
  body->setText(qs(cmt::kForkBody.in(language)) + QStringLiteral("\"") + qs(strategy.name()) + QStringLiteral("\""));
  auto* origin = roleLabel(TextStyle::bodySmall, "forkOrigin", this);
  // The lineage text, a bullet, then kCreator, whose # runs straight into the creator's code.
  origin->setText(qs(getLineageBadgeText(strategy, language)) + QStringLiteral(" • ") + qs(cmt::kCreator.in(language)) +
                  qs(creatorCode(strategy)));
  auto* rule = roleLabel(TextStyle::bodySmall, "forkRule", this);
  rule->setWordWrap(true);
  rule->setText(qs(cmt::kForkRule.in(language)));
  layout->addWidget(title);
  layout->addWidget(body);
  layout->addWidget(origin);
  layout->addWidget(rule);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* cancel = new QPushButton(qs(cmt::kCancel.in(language)), this);
  cancel->setObjectName(QStringLiteral("cancelFork"));
  auto* confirm = primaryButton("confirmFork", this);
  confirm->setText(qs(cmt::kForkConfirm.in(language)));
  buttons->addWidget(cancel);
  buttons->addWidget(confirm);
  layout->addLayout(buttons);
  QObject::connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  QObject::connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace zedevid
