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

#include <atomic>
#include <memory>
#include <optional>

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
    struct Endpoint {
        boost::asio::io_context& io;
        boost::asio::ip::tcp::acceptor acceptor;
        ConnectionRegistry& connections;
        bool admin;
    };

    void Accept(Endpoint& endpoint);
    void Admit(Endpoint& endpoint, boost::asio::ip::tcp::socket socket);
    void BeginDrain();
    void OnLastClientLeft();
    void Stop(int status);

    ServeOptions m_options;
    Metrics m_metrics;
    ConnectionRegistry m_clients;
    ConnectionRegistry m_adminConnections;
    std::atomic<bool> m_draining{false};
    std::atomic<bool> m_stopped{false};
    int m_status = 0;
    std::unique_ptr<CheckPool> m_pool;
    std::unique_ptr<Service> m_service; // outlives the sessions that the I/O contexts may still hold
    boost::asio::io_context m_io;
    boost::asio::io_context m_adminIo;
    boost::asio::signal_set m_signals;
    Endpoint m_endpoint;
    std::optional<Endpoint> m_adminEndpoint;
    boost::asio::steady_timer m_drainTimer;
};

// Reading and writing is light next to a check: a few threads carry every connection, more on a
// larger machine.
unsigned IoThreadsFor(unsigned cores);

} // namespace pravik
