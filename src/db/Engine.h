/*
 * Tells the two database engines apart and gives each its name as text.
 */
#pragma once
#include <QString>

namespace db {

enum class Engine { SQLite, PostgreSQL };

inline QString engineName(Engine e) { return e == Engine::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL"); }

} // namespace db
