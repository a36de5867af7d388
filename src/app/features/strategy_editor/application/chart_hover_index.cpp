/*
 * Defines the keep-alive provider, so the hovered index outlasts its listeners.
 */
#include "app/features/strategy_editor/application/chart_hover_index.h"

namespace zedevid {

const NotifierProvider<ChartHoverIndexNotifier> chartHoverIndexProvider("chartHoverIndexProvider", Lifetime::keepAlive);

}  // namespace zedevid
