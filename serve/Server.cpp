#include "serve/Server.h"

#include "serve/HttpSession.h"
#include "serve/RequestLog.h"
#include "serve/SystemdNotify.h"

#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>

#include <algorithm>
#include <csignal>
#include <sstream>
#include <thread>

namespace pravik {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

std::string Describe(const tcp::endpoint& endpoint)
{
    std::ostringstream text;
    text << endpoint;
    return text.str();
}

} // namespace

Server::Server(const ServeOptions& options)
    : m_options(options), m_signals(m_io, SIGTERM, SIGINT), m_acceptor(m_io), m_drainTimer(m_io)
{
    const tcp::endpoint endpoint(asio::ip::make_address(m_options.address), m_options.port);
    m_acceptor.open(endpoint.protocol());
    m_acceptor.set_option(tcp::acceptor::reuse_address(true));
    m_acceptor.bind(endpoint);
    m_acceptor.listen(asio::socket_base::max_listen_connections);

    // A unit of Type=notify is started once every worker can check.
    m_pool =
        std::make_unique<CheckPool>(m_options.workers, m_options.queue, m_options.cascadePath, NotifyReady);
    m_service.reset(
        new Service{m_options, *m_pool, m_metrics, m_sessions, m_draining, [this] { OnLastSessionEnded(); }});
}

Server::~Server()
{
    m_stopped = true;
    m_pool.reset(); // before the I/O context, which its last checks post their answers to
}

int Server::Run()
{
    LogEvent(stderr, "listening", Describe(m_acceptor.local_endpoint()));
    m_signals.async_wait([this](const boost::system::error_code& error, int) {
        if (!error)
            BeginDrain();
    });
    Accept();

    // Reading and writing is light next to a check: a few threads carry every connection.
    const unsigned ioThreads = std::clamp(m_options.workers / 4, 1u, 4u);
    std::vector<std::thread> threads;
    for (unsigned n = 1; n < ioThreads; ++n)
        threads.emplace_back([this] { m_io.run(); });
    m_io.run();
    for (std::thread& thread : threads)
        thread.join();
    m_stopped = true;
    LogEvent(stderr, "stopped", m_status == 0 ? "drained" : "drain timeout");
    return m_status;
}

void Server::Accept()
{
    m_acceptor.async_accept(asio::make_strand(m_io),
                            [this](boost::system::error_code error, tcp::socket socket) {
                                if (error == asio::error::operation_aborted || !m_acceptor.is_open())
                                    return;
                                if (!error) {
                                    if (m_sessions.Count() >= m_options.maxConnections) {
                                        m_metrics.CountRefusedConnection();
                                        socket.close(error);
                                    } else {
                                        std::make_shared<HttpSession>(std::move(socket), *m_service)->Start();
                                    }
                                }
                                Accept();
                            });
}

void Server::BeginDrain()
{
    if (m_draining.exchange(true))
        return;
    LogEvent(stderr, "draining", std::to_string(m_sessions.Count()) + " connections open");
    NotifyStopping();
    boost::system::error_code ignored;
    m_acceptor.close(ignored); // new connections are refused from here on
    m_signals.async_wait([](const boost::system::error_code& error, int) {
        if (!error)
            LogEvent(stderr, "draining", "already draining");
    });
    m_drainTimer.expires_after(m_options.drainTimeout);
    m_drainTimer.async_wait([this](const boost::system::error_code& error) {
        if (!error)
            Stop(1);
    });
    m_sessions.ForEach([](HttpSession& session) { session.Drain(); });
    if (m_sessions.Count() == 0)
        Stop(0);
}

void Server::OnLastSessionEnded()
{
    if (m_draining && !m_stopped)
        asio::post(m_io, [this] { Stop(0); });
}

void Server::Stop(int status)
{
    if (m_io.stopped())
        return;
    m_status = status;
    m_io.stop();
}

} // namespace pravik
