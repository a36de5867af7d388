/*
 * Builds the runner menu as plain data from two flags, holding no state and acting on nothing
 * itself; the widget that shows it passes the chosen value on.
 */
#include "app/features/strategies/domain/strategy_vps_menu.h"

namespace zedevid {

std::vector<VpsMenuEntry> vpsMenuEntries(bool aiEnabled, bool locked) {
  static constexpr Tr kSwitch{"Move to another VPS", "Déplacer vers un autre VPS", "Перенести на другой VPS"};
  static constexpr Tr kDisableAi{"Disable Autonomous AI", "Désactiver l'IA autonome", "Отключить автономный ИИ"};
  static constexpr Tr kEnableAi{"Enable Autonomous AI", "Activer l'IA autonome", "Включить автономный ИИ"};
  static constexpr Tr kThoughts{"View AI Thoughts", "Voir les pensées de l'IA", "Посмотреть мысли ИИ"};
  static constexpr Tr kConfig{"Configuration & Deployment", "Configuration et déploiement", "Конфигурация и развертывание"};
  static constexpr Tr kIncidents{"Audit Trail & Safety Net", "Piste d'audit et filet de sécurité", "Журнал аудита и сеть безопасности"};
  static constexpr Tr kUnload{"Unload", "Décharger", "Выгрузить"};
  static constexpr Tr kEmergency{"Emergency Stop (Close All)", "Arrêt d'urgence (Tout clôturer)", "Экстренная остановка (Закрыть всё)"};
  // The order here is the order on screen. The AI entry keeps the value "toggle_ai" in both
  // states, so its receiver must know the current state to tell which way to switch. With the AI
  // on and the strategy locked, it reads "Disable Autonomous AI" in the warning tone and cannot be
  // chosen; the lock touches no other entry.
  return {
      {"switch_vps", kSwitch, VpsMenuTone::plain, true},
      {"toggle_ai", aiEnabled ? kDisableAi : kEnableAi, aiEnabled ? VpsMenuTone::warning : VpsMenuTone::success, !locked},
      {"ai_thoughts", kThoughts, VpsMenuTone::primary, true},
      {"config", kConfig, VpsMenuTone::plain, true},
      {"incidents", kIncidents, VpsMenuTone::plain, true},
      {"unload", kUnload, VpsMenuTone::error, true},
      {"emergency", kEmergency, VpsMenuTone::error, true},
  };
}

}  // namespace zedevid
