// Build tool: lays out the data/ folder of a program folder.
#include "accountsetfiles.h"
#include "sql.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: partshop_mkdata <program folder>\n");
        return 2;
    }
    try {
        AccountSetFiles::layOut(QString::fromLocal8Bit(argv[1]));
    } catch (const DbError& e) {
        std::fprintf(stderr, "partshop_mkdata: %s\n", e.what());
        return 1;
    }
    return 0;
}
