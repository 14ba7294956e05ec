#pragma once

namespace pravik {

// Tells systemd (a unit of Type=notify) how the service stands; does nothing when the service was
// not started by systemd.
void NotifyReady();
void NotifyStopping();

} // namespace pravik
