#ifndef TESTS_FILAS_SQLITE_H
#define TESTS_FILAS_SQLITE_H

// The rows of a query on an SQLite file, read-only, each as its columns
// joined by '|' (NULL as "-"); an error as its one row.

#include <QString>
#include <QStringList>

#include <sqlite3.h>

inline QStringList filas(const QString& fichero, const char* sql)
{
    QStringList r;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(fichero.toLocal8Bit().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return {QStringLiteral("cannot open")};
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        r << QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList columnas;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const unsigned char* t = sqlite3_column_text(st, c);
                columnas << (t ? QString::fromUtf8(reinterpret_cast<const char*>(t))
                               : QStringLiteral("-"));
            }
            r << columnas.join(QLatin1Char('|'));
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return r;
}

#endif
