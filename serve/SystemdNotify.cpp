/*
 * Sends systemd the service's state; the 0 keeps NOTIFY_SOCKET set for later calls.
 */
#include "serve/SystemdNotify.h"

#include <systemd/sd-daemon.h>

namespace pravik {

void NotifyReady()
{
    sd_notify(0, "READY=1");
}

void NotifyStopping()
{
    sd_notify(0, "STOPPING=1");
}

} // namespace pravik
