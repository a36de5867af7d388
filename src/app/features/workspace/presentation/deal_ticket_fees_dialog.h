#pragma once

// The ticket's fee dialog: the costs of the order as the ticket's footer had them when it was
// opened (it does not follow later prices): opening and closing costs and, where the broker funds
// positions overnight, the daily funding, each a row that opens to its parts (one open at a time);
// the total, its share of the notional and the inducements line. A missing figure reads "unknown".

#include <QWidget>
#include <string>

#include "app/core/widgets/screen.h"
#include "app/features/chart/domain/deal_ticket.h"

namespace zedevid {

class ModalOverlay;

struct DealTicketFeesView {
  SupportedBroker broker = SupportedBroker::igGroup;
  std::string instrumentName;
  DealTicketFeesBreakdown fees;
};

// Opens over `window`; the layer closes itself and is deleted then.
ModalOverlay* showDealTicketFeesDialog(QWidget* window, const ScreenContext& context, const DealTicketFeesView& view);

}  // namespace zedevid
