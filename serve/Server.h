#pragma once

#include "serve/CheckPool.h"
#include "serve/ConnectionRegistry.h"
#include "serve/Metrics.h"
#include "serve/ServeOptions.h"
#include "serve/Service.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

namespace pravik {

// The service: listens, hands each connection to a session and drains on SIGTERM or SIGINT. The
// admin address, when there is one, has a thread and a connection budget of its own, so that no
// load on the clients' address keeps a probe waiting.
class Server {
public:
    // Binds the addresses; throws boost::system::system_error when it cannot.
    explicit Server(const ServeOptions& options);
    ~Server();

    // Serves until a drain ends; 0 when every request in flight was answered, 1 when the drain
    // timeout cut some off.
    int Run();

private:
    using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;
    struct Endpoint {
        boost::asio::io_context& io;
        boost::asio::ip::tcp::acceptor
            acceptor; // on a strand: accepting, admitting and closing it never overlap
        ConnectionRegistry& connections;
        bool admin;
    };

    void Accept(Endpoint& endpoint);
    void Admit(Endpoint& endpoint, boost::asio::ip::tcp::socket socket);
    void BeginDrain();
    void OnLastClientLeft();
    void OnCascadeFailed(const std::string& reason);
    // On m_control, its one writer: the exit status.
    void Stop(int status);

    // Declared in the order of their lives: the sessions, held by the I/O contexts' handlers and by
    // the pool's queued jobs, need the service, its counters and registries; the pool's last checks
    // post their answers to the I/O contexts. So the pool goes first, then the I/O objects, then
    // what the sessions use.
    ServeOptions m_options;
    Metrics m_metrics;
    ConnectionRegistry m_clients;
    ConnectionRegistry m_adminConnections;
    SharedBudget m_preparedBodies;
    SharedBudget m_heldBytes;
    std::atomic<bool> m_draining{false};
    std::atomic<bool> m_stopped{false};
    int m_status = 0;
    std::unique_ptr<Service> m_service;
    boost::asio::io_context m_io;
    boost::asio::io_context m_adminIo;
    // The drain, its timer, the signals and the clients' acceptor, on one strand.
    Strand m_control;
    boost::asio::signal_set m_signals;
    Endpoint m_endpoint;
    std::optional<Endpoint> m_adminEndpoint;
    boost::asio::steady_timer m_drainTimer;
    std::atomic<unsigned> m_cascadeFailures{0};
    std::unique_ptr<CheckPool> m_pool;
};

// Reading and writing is light next to a check: a few threads carry every connection, more on a
// larger machine.
unsigned IoThreadsFor(unsigned cores);

} // namespace pravik
