#pragma once

#include <boost/asio/ip/address.hpp>

#include <string>

namespace pravik {

// Whom a connection is counted against in the per-client caps and shares: an IPv4 address (also
// when it comes mapped into IPv6), or the /64 of an IPv6 address, since a single subscriber is
// given a whole /64 and may send from any address in it.
std::string ClientKey(const boost::asio::ip::address& address);

} // namespace pravik
