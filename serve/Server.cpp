/*
 * Accepts TCP connections, admits them as sessions within the registries' limits, and shuts the
 * service down. The constructor binds the ports and starts the check pool; Run begins accepting
 * and blocks until the I/O contexts stop. The client acceptor, the signals and the drain timer
 * share one strand, m_control, so admitting clients and starting the drain do not overlap. A
 * signal starts the drain, which ends with status 0 when the last client leaves, or 1 at the
 * timeout.
 */
#include "serve/Server.h"

#include "serve/ClientKey.h"
#include "serve/MemoryBudget.h"
#include "serve/RequestLog.h"
#include "serve/SystemdNotify.h"
#include "serve/TcpSession.h"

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

// Uses the throwing overloads, so a malformed address or a taken port ends the server's
// construction. Reusing the address lets a restart bind while connections of the last run linger
// in TIME_WAIT.
tcp::acceptor Bind(const asio::any_io_executor& executor, const std::string& address, unsigned short port)
{
    const tcp::endpoint endpoint(asio::ip::make_address(address), port);
    tcp::acceptor acceptor(executor);
    acceptor.open(endpoint.protocol());
    acceptor.set_option(tcp::acceptor::reuse_address(true));
    acceptor.bind(endpoint);
    acceptor.listen(asio::socket_base::max_listen_connections);
    return acceptor;
}

} // namespace

unsigned IoThreadsFor(unsigned cores)
{
    // 4 cores give 1, raised to 2; 32 give 8; 128 give 32, cut to 16. An unknown core count of 0
    // also gives 2.
    return std::clamp(cores / 4, 2u, 16u);
}

Server::Server(const ServeOptions& options)
    : m_options(options),
      m_clients(options.maxConnections, options.maxClientConnections, options.minBodyRate),
      m_adminConnections(kAdminConnections, kAdminConnectionsPerClient, options.minBodyRate),
      m_preparedBodies(kPreparedBodiesPerWorker * options.workers, kPreparedBodiesPerClient),
      m_heldBytes(HeldBytesBudget(options), HeldBytesBudget(options) / kHeldBytesClientShare),
      m_control(asio::make_strand(m_io)),
      m_signals(m_control, SIGTERM, SIGINT),
      m_endpoint{m_io, Bind(m_control, options.address, options.port), m_clients, false},
      m_drainTimer(m_control)
{
    if (m_options.adminAddress)
        m_adminEndpoint.emplace(
            Endpoint{m_adminIo, Bind(m_adminIo.get_executor(), *m_options.adminAddress, m_options.adminPort),
                     m_adminConnections, true});
    // A unit of Type=notify is started once every worker can check.
    m_pool =
        std::make_unique<CheckPool>(m_options.workers, m_options.queue, m_options.cascadePath, NotifyReady,
                                    [this](const std::string& reason) { OnCascadeFailed(reason); });
    m_service.reset(new Service{m_options, *m_pool, m_metrics, m_clients, m_preparedBodies, m_heldBytes,
                                m_draining, [this] { OnLastClientLeft(); }});
}

Server::~Server()
{
    // Keeps OnLastClientLeft from posting to m_control while the members are torn down.
    m_stopped = true;
}

int Server::Run()
{
    // Asked of the socket, as a configured port of 0 is replaced by the one the system chose.
    LogEvent(stderr, "listening", Describe(m_endpoint.acceptor.local_endpoint()));
    const WorstCaseMemory worst = WorstCaseMemoryOf(m_options);
    // Rounds up, so one byte shows as 1 MiB and the parts may add up to more than the total.
    auto mib = [](std::size_t bytes) { return std::to_string((bytes + kMiB - 1) / kMiB) + " MiB"; };
    LogEvent(stderr, "memory",
             "at most " + mib(worst.Total()) + " within the caps: " + mib(worst.process) + " the process, "
                 + mib(worst.workers) + " the workers, " + mib(worst.preparedBodies) + " bodies to prepare, "
                 + mib(worst.heldBytes) + " forms and answers, " + mib(worst.connections) + " connections");
    if (m_adminEndpoint)
        LogEvent(stderr, "admin listening", Describe(m_adminEndpoint->acceptor.local_endpoint()));
    m_signals.async_wait([this](const boost::system::error_code& error, int) {
        if (!error)
            BeginDrain();
    });
    Accept(m_endpoint);
    std::vector<std::thread> threads;
    if (m_adminEndpoint) {
        Accept(*m_adminEndpoint);
        threads.emplace_back([this] { m_adminIo.run(); });
    }
    // Starts at 1, since the calling thread is itself an I/O thread: with 8 cores the loop adds
    // one more.
    for (unsigned n = 1; n < IoThreadsFor(std::thread::hardware_concurrency()); ++n)
        threads.emplace_back([this] { m_io.run(); });
    m_io.run();
    m_adminIo.stop();
    for (std::thread& thread : threads)
        thread.join();
    m_stopped = true;
    if (m_cascadeFailures < m_options.workers)
        LogEvent(stderr, "stopped", m_status == 0 ? "drained" : "drain timeout");
    return m_status;
}

void Server::Accept(Endpoint& endpoint)
{
    // The new socket gets a strand of its own, so its handlers do not overlap though several
    // threads run m_io. An accept that succeeded just before the acceptor closed can still be
    // queued, hence the is_open test; other errors only skip to the next accept.
    endpoint.acceptor.async_accept(asio::make_strand(endpoint.io),
                                   [this, &endpoint](boost::system::error_code error, tcp::socket socket) {
                                       if (error == asio::error::operation_aborted
                                           || !endpoint.acceptor.is_open())
                                           return;
                                       if (!error)
                                           Admit(endpoint, std::move(socket));
                                       Accept(endpoint);
                                   });
}

void Server::Admit(Endpoint& endpoint, tcp::socket socket)
{
    // The drain has visited every connection it knew: a later one would never be drained.
    if (m_draining && !endpoint.admin)
        return;
    boost::system::error_code error;
    const tcp::endpoint peer = socket.remote_endpoint(error);
    const std::string client = error ? std::string() : ClientKey(peer.address());
    auto session = std::make_shared<TcpSession>(boost::beast::tcp_stream(std::move(socket)), *m_service,
                                                Listener{endpoint.connections, endpoint.admin}, client);
    std::shared_ptr<Connection> evicted;
    switch (endpoint.connections.Admit(session.get(), session, client, evicted)) {
    case ConnectionRegistry::Admission::Admitted:
        if (evicted) {
            m_metrics.CountUnanswered("evicted");
            evicted->Evict();
        }
        return session->Start();
    case ConnectionRegistry::Admission::OverCapacity:
        m_metrics.CountRefusedConnection();
        return m_metrics.CountUnanswered("over_capacity");
    case ConnectionRegistry::Admission::OverClientCapacity:
        m_metrics.CountRefusedConnection();
        return m_metrics.CountUnanswered("over_client_capacity");
    }
}

void Server::BeginDrain()
{
    if (m_draining.exchange(true))
        return;
    LogEvent(stderr, "draining", std::to_string(m_clients.Count()) + " connections open");
    NotifyStopping();
    boost::system::error_code ignored;
    // Closing aborts the pending accept, which ends the Accept loop. An admin acceptor stays open,
    // so health and metrics are still answered during the drain.
    m_endpoint.acceptor.close(ignored); // new connections are refused from here on
    m_signals.async_wait([](const boost::system::error_code& error, int) {
        if (!error)
            LogEvent(stderr, "draining", "already draining");
    });
    m_drainTimer.expires_after(m_options.drainTimeout);
    m_drainTimer.async_wait([this](const boost::system::error_code& error) {
        if (!error)
            Stop(1);
    });
    m_clients.ForEach([](Connection& connection) { connection.Drain(); });
    // With no clients there is no last one to leave. m_draining was set before this count, so a
    // client that leaves after it gets Stop posted by OnLastClientLeft.
    if (m_clients.Count() == 0)
        Stop(0);
}

void Server::OnLastClientLeft()
{
    if (m_draining && !m_stopped)
        asio::post(m_control, [this] { Stop(0); });
}

// With 4 workers, the first three failures only count, and the fourth logs and stops. A failure
// before Run leaves Stop queued until m_io runs.
void Server::OnCascadeFailed(const std::string& reason)
{
    // Every worker loads the same file: when none has it, no request can be checked.
    if (++m_cascadeFailures == m_options.workers) {
        LogEvent(stderr, "failed",
                 "cannot load the cascade " + m_options.cascadePath.string() + ": " + reason);
        asio::post(m_control, [this] { Stop(1); });
    }
}

void Server::Stop(int status)
{
    // The first caller decides the status: a drain that timed out keeps its 1 if the last client
    // leaves meanwhile.
    if (m_stopped.exchange(true))
        return;
    // Set before the contexts stop, because Run reads it once they have.
    m_status = status;
    m_io.stop();
    m_adminIo.stop();
}

} // namespace pravik
