/*
 * Instantiates the plain TCP session explicitly, as the header's extern declaration requires.
 */
#include "serve/TcpSession.h"

#include "serve/HttpSessionImpl.h"

namespace pravik {

template class HttpSession<boost::beast::tcp_stream>;

} // namespace pravik
