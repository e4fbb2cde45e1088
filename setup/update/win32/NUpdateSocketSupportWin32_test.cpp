// The test servers' listening sockets, shared with the socket tests rather than written twice.
#include "streams/net/win32/NSocketTestSupportWin32_test.cpp"
