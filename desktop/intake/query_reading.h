#pragma once

#include <string>

#include "common/io/postgres_source.h"

class QWidget;

namespace trelmor::desktop {

// Reads the query on a worker thread while a modal progress box ("query_progress") shows the
// rows received; its "Отмена" cancels the query on the server, and the read then fails at
// once. The window keeps repainting but takes no other input meanwhile. Throws what
// read_postgres_query throws.
PostgresTable read_query_with_progress(QWidget* parent, const PostgresQuery& query,
                                       const std::string& password);

}  // namespace trelmor::desktop
