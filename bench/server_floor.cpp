// server-floor URI: connects to a PostgreSQL server with libpq, as a
// server book is reached (the same URI, password file and TLS), runs one
// statement and ends the session. The benchmark times it as the least any
// command on a server book can take: libpq loaded, the connection, the
// server's session and its password check, one trip.
#include <libpq-fe.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: server-floor URI\n");
    return 2;
  }
  PGconn* conn = PQconnectdb(argv[1]);
  if (PQstatus(conn) != CONNECTION_OK) {
    std::fprintf(stderr, "server-floor: %s", PQerrorMessage(conn));
    PQfinish(conn);
    return 3;
  }
  PGresult* one = PQexec(conn, "SELECT 1");
  const bool done = PQresultStatus(one) == PGRES_TUPLES_OK;
  if (!done)
    std::fprintf(stderr, "server-floor: %s", PQerrorMessage(conn));
  PQclear(one);
  PQfinish(conn);
  return done ? 0 : 3;
}
