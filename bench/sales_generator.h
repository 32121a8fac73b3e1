#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/dates/datetime.h"

// Deterministic sample sales tables for benchmarks: the same seed and row count give the
// same rows on every machine (own PRNG, integer money, no library distributions and no
// transcendental functions, only exactly rounded arithmetic).
namespace trelmor::salesgen {

// xoshiro256** seeded through splitmix64.
class Random {
 public:
  explicit Random(std::uint64_t seed);
  std::uint64_t next();
  // Uniform in [0, 1) with 53 random bits.
  double unit();
  // Uniform in [0, n); n > 0.
  std::uint64_t below(std::uint64_t n);
  // True with the given probability.
  bool chance(double probability) { return unit() < probability; }

 private:
  std::array<std::uint64_t, 4> state_{};
};

inline constexpr int kSalesColumnCount = 10;
inline constexpr std::array<std::string_view, kSalesColumnCount> kSalesColumnNames = {
    "Дата",       "Категория",     "Регион", "Товар",    "Цена",
    "Количество", "Себестоимость", "Сумма",  "Менеджер", "Номер_заказа"};

enum class DateKind : std::uint8_t { Date, DateTime, Unreadable };

struct SalesDate {
  DateKind kind = DateKind::Date;
  CivilDateTime moment;         // Date and DateTime
  std::string_view unreadable;  // Unreadable: a text no date reader accepts
};

// One sale line. Money is in whole kopecks; an absent measure is an empty cell.
struct SalesRow {
  SalesDate date;
  std::string_view category;
  std::string_view region;
  std::string_view product;
  std::optional<std::int64_t> price_cents;
  std::optional<std::int64_t> quantity;
  std::optional<std::int64_t> unit_cost_cents;
  std::optional<std::int64_t> amount_cents;
  std::string_view manager;
  std::int64_t order_number = 0;
};

struct Product {
  std::string name;
  int category = 0;
  std::int64_t base_price_cents = 0;
  double cost_ratio = 0.7;        // unit cost as a share of the price
  std::int64_t max_quantity = 1;  // per sale line
};

// The fixed parts of a data set: 8 categories, 5 regions, 300 products, 40 managers.
struct Catalogue {
  std::vector<std::string> categories;
  std::vector<std::string> regions;
  std::vector<Product> products;
  std::vector<std::string> managers;
};
Catalogue make_catalogue(Random& random);

// Rows in date order over 2022-01-01..2024-12-31, grouped into orders of one to a few lines.
// About 10% of dates carry a time of day, 0.1% are unreadable, 0.5% of measure cells are
// empty and 0.3% of lines are returns (negative quantity and amount).
class SalesGenerator {
 public:
  SalesGenerator(std::uint64_t seed, std::uint64_t rows);
  bool done() const { return next_row_ >= rows_; }
  SalesRow next();

 private:
  CivilDate date_of_row(std::uint64_t row);
  void start_order(std::uint64_t row);

  Random random_;
  Catalogue catalogue_;
  std::vector<double> product_cumulative_;  // Zipf-like popularity
  std::vector<double> day_cumulative_;      // seasonal sales volume per day
  std::uint64_t rows_;
  std::uint64_t next_row_ = 0;
  size_t day_ = 0;
  std::int64_t order_number_ = 0;
  SalesDate order_date_;
  size_t order_region_ = 0;
  size_t order_manager_ = 0;
};

// "12345" kopecks -> "123.45", "-5" -> "-0.05".
std::string format_cents(std::int64_t cents);
// "ORD-000123"; wider when the number needs it.
std::string format_order_number(std::int64_t number);
// "2023-04-05" or "2023-04-05 13:07:59"; unreadable dates as their text.
std::string format_sales_date(const SalesDate& date);

}  // namespace trelmor::salesgen
