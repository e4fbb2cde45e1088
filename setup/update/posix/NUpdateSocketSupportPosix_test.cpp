// The test servers' listening sockets, shared with the socket tests rather than written twice.
#include "streams/net/posix/NSocketTestSupportPosix_test.cpp"
