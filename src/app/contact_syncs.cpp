/*
 * Builds both contact syncs from borrowed ports, member services and one timer each; the getters
 * behind the window's commands throw std::logic_error before Start and again after Stop.
 */
#include "app/contact_syncs.h"

#include <stdexcept>

namespace tindrel::app {

void TContactSyncs::Start(const TContactSyncPorts& ports, win32::ExceptionSink sink) {
  // The timers come first because each sync is handed a pointer to its own.
  settle_timer_.emplace(sink);
  timerOutlook.emplace(sink);
  wab_.emplace(*ports.store, *ports.settings,
               contacts::TWabSyncServices{&wab_api_, ports.registry, &locale_, ports.clock, ports.watcher,
                                          &*settle_timer_});
  outlook_.emplace(*ports.store, *ports.settings,
                   contacts::TOutlookSyncServices{&outlook_automation_, ports.special, ports.files, ports.clock,
                                                  ports.watcher, &*timerOutlook});
}

void TContactSyncs::Stop() noexcept {
  // Each sync stops its watch and countdown as it goes.
  wab_.reset();
  outlook_.reset();
  // The timers must outlast the syncs, which stop their countdowns through those pointers while
  // being destroyed. A repeated Stop finds empty optionals and does nothing.
  settle_timer_.reset();
  timerOutlook.reset();
}

contacts::TWabSync& TContactSyncs::GetWab() {
  if (!wab_) throw std::logic_error("The contact syncs are not started.");
  return *wab_;
}

contacts::TOutlookSync& TContactSyncs::GetOutlook() {
  if (!outlook_) throw std::logic_error("The contact syncs are not started.");
  return *outlook_;
}

}  // namespace tindrel::app
