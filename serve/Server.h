#pragma once

#include "serve/CheckPool.h"
#include "serve/Metrics.h"
#include "serve/ServeOptions.h"
#include "serve/Service.h"
#include "serve/SessionRegistry.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <memory>

namespace pravik {

// The service: listens, hands each connection to a session and drains on SIGTERM or SIGINT.
class Server {
public:
    // Binds the address; throws boost::system::system_error when it cannot.
    explicit Server(const ServeOptions& options);
    ~Server();

    // Serves until a drain ends; 0 when every request in flight was answered, 1 when the drain
    // timeout cut some off.
    int Run();

private:
    void Accept();
    void BeginDrain();
    void OnLastSessionEnded();
    void Stop(int status);

    ServeOptions m_options;
    Metrics m_metrics;
    SessionRegistry m_sessions;
    std::atomic<bool> m_draining{false};
    std::atomic<bool> m_stopped{false};
    int m_status = 0;
    std::unique_ptr<CheckPool> m_pool;
    std::unique_ptr<Service> m_service; // outlives the sessions that the I/O context may still hold
    boost::asio::io_context m_io;
    boost::asio::signal_set m_signals;
    boost::asio::ip::tcp::acceptor m_acceptor;
    boost::asio::steady_timer m_drainTimer;
};

} // namespace pravik
