/*
 * Generates the sales rows one at a time from a seeded Random. The SalesGenerator constructor
 * builds the catalogue and two running totals, one of product popularity and one of daily sales
 * volume. Each call to next then either continues the current order or has start_order set a new
 * number, date, region and manager, and draws the product, price, quantity and cost for that line.
 * All draws come from the single random_, so their order is part of the output. The returned rows
 * hold views into the generator's catalogue and are valid only while it lives.
 */
#include "bench/sales_generator.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace trelmor::salesgen {
namespace {

// Advances x as well as returning a mixed value, so repeated calls on one seed give different
// words.
std::uint64_t splitmix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// k must be 1 to 63, as a shift by 64 bits is undefined.
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

constexpr CivilDate kFirstDay{2022, 1, 1};
constexpr CivilDate kLastDay{2024, 12, 31};

// Sales volume by month (January first): quiet after the new year, busy before it.
constexpr std::array<double, 12> kVolumeByMonth = {0.80, 0.85, 0.95, 0.95, 1.00, 0.95,
                                                   0.90, 0.95, 1.00, 1.05, 1.25, 1.45};
// Price level by month: January and November sales, December surcharge.
constexpr std::array<double, 12> kPriceByMonth = {0.95, 1.00, 1.00, 1.01, 1.01, 1.00,
                                                  0.99, 1.00, 1.01, 1.00, 0.92, 1.03};
// The shares add up to 1, in the order of the catalogue's regions.
constexpr std::array<double, 5> kRegionShare = {0.34, 0.20, 0.16, 0.15, 0.15};

constexpr std::array<std::string_view, 7> kUnreadableDates = {
    "31.02.2023", "n/d", "30.02.2024", "2023-13-05", "нет данных", "00.00.0000", "??.??.2023"};

// The chance is tested per row, so an order averages 1 / 0.55, or about 1.8 lines.
constexpr double kNewOrderChance = 0.55;
// Date kinds are drawn per order, so all lines of an order share one; this chance is tried only
// when the date is not unreadable.
constexpr double kTimeStampedChance = 0.10;
constexpr double kUnreadableChance = 0.001;
constexpr double kEmptyMeasureChance = 0.005;
constexpr double kReturnChance = 0.003;

// Index of the first cumulative weight above `target`.
size_t pick(const std::vector<double>& cumulative, double target) {
  // With totals {0.2, 0.35, 0.5}, a target of 0.2 gives index 1, since an entry owns the range
  // from the previous total up to but excluding its own.
  const auto it = std::upper_bound(cumulative.begin(), cumulative.end(), target);
  // Rounding can bring the target up to the last total, where upper_bound returns end(); the cap
  // then selects the last entry.
  return std::min(static_cast<size_t>(it - cumulative.begin()), cumulative.size() - 1);
}

// Uses one draw whether or not the value is kept, so the later draws stay in step.
std::optional<std::int64_t> unless_empty(Random& random, std::int64_t value) {
  if (random.chance(kEmptyMeasureChance)) return std::nullopt;
  return value;
}

}  // namespace

// The generator would stay stuck on an all-zero state. splitmix64 maps four different counters to
// four different words, so at most one can be zero.
Random::Random(std::uint64_t seed) {
  for (auto& word : state_) word = splitmix64(seed);
}

std::uint64_t Random::next() {
  const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = rotl(state_[3], 45);
  return result;
}

// The largest result is 1 - 2^-53, so 1.0 is never returned.
double Random::unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

// Takes the high half of a 128-bit product: a draw of 2^63 with n = 10 gives 5. It costs one draw
// and no division, and the result stays below n.
std::uint64_t Random::below(std::uint64_t n) {
  return static_cast<std::uint64_t>((static_cast<unsigned __int128>(next()) * n) >> 64);
}

// random_ must be declared before catalogue_ in the class, because members are initialised in that
// order and make_catalogue draws from random_.
SalesGenerator::SalesGenerator(std::uint64_t seed, std::uint64_t rows)
    : random_(seed), catalogue_(make_catalogue(random_)), rows_(rows) {
  // Popularity falls with rank as 1/(rank + 5); ranks are shuffled over the products so
  // that every category has popular and rare ones.
  std::vector<size_t> rank(catalogue_.products.size());
  for (size_t i = 0; i < rank.size(); ++i) rank[i] = i;
  // A Fisher-Yates shuffle: each step swaps the last open slot with a random one up to and
  // including itself.
  for (size_t i = rank.size(); i > 1; --i) std::swap(rank[i - 1], rank[random_.below(i)]);
  double total = 0;
  for (size_t i = 0; i < rank.size(); ++i) {
    // The top rank weighs 1/5 and the last of 300 weighs 1/304, about 61 times less.
    total += 1.0 / static_cast<double>(rank[i] + 5);
    product_cumulative_.push_back(total);
  }

  const int64_t first = days_from_civil(kFirstDay.year, kFirstDay.month, kFirstDay.day);
  const int64_t last = days_from_civil(kLastDay.year, kLastDay.month, kLastDay.day);
  total = 0;
  for (int64_t d = first; d <= last; ++d) {
    const CivilDate c = civil_from_days(d);
    const int64_t weekday = ((d % 7) + 10) % 7;  // 1970-01-01 was a Thursday; Monday is 0
    const double weekend = weekday >= 5 ? 1.2 : 1.0;
    const double growth = 1.0 + 0.1 * (c.year - kFirstDay.year);
    // Saturday 2022-01-01 adds 0.80 * 1.2 * 1.0 = 0.96.
    total += kVolumeByMonth[static_cast<size_t>(c.month - 1)] * weekend * growth;
    day_cumulative_.push_back(total);
  }
}

// day_ only moves forward, so rows must be asked for in ascending order. A short table skips days:
// with rows_ = 1 the single row lands where half of the total volume is reached.
CivilDate SalesGenerator::date_of_row(std::uint64_t row) {
  // Rows are spread over the days by their share of the volume, so the table is in date
  // order whatever its length.
  const double target =
      (static_cast<double>(row) + 0.5) / static_cast<double>(rows_) * day_cumulative_.back();
  while (day_ + 1 < day_cumulative_.size() && day_cumulative_[day_] < target) ++day_;
  return civil_from_days(days_from_civil(kFirstDay.year, kFirstDay.month, kFirstDay.day) +
                         static_cast<int64_t>(day_));
}

void SalesGenerator::start_order(std::uint64_t row) {
  ++order_number_;
  order_date_ = SalesDate{};
  // The real date is set even for an unreadable one, because next still needs its month and year
  // for the price.
  order_date_.moment.date = date_of_row(row);
  if (random_.chance(kUnreadableChance)) {
    order_date_.kind = DateKind::Unreadable;
    order_date_.unreadable = kUnreadableDates[random_.below(kUnreadableDates.size())];
  } else if (random_.chance(kTimeStampedChance)) {
    order_date_.kind = DateKind::DateTime;
    // Hours run from 8 to 21.
    order_date_.moment.hour = 8 + static_cast<int>(random_.below(14));
    order_date_.moment.minute = static_cast<int>(random_.below(60));
    order_date_.moment.second = static_cast<int>(random_.below(60));
  }
  double share = random_.unit();
  order_region_ = 0;
  // A draw of 0.60 loses 0.34 and then 0.20, leaving 0.06, which is below 0.16, so region 2 is
  // chosen. The bound on the index keeps rounding from running past the last region.
  while (order_region_ + 1 < kRegionShare.size() && share >= kRegionShare[order_region_])
    share -= kRegionShare[order_region_++];
  order_manager_ = random_.below(catalogue_.managers.size());
}

SalesRow SalesGenerator::next() {
  const std::uint64_t row = next_row_++;
  // Row 0 always opens an order, since there is none to continue.
  if (row == 0 || random_.chance(kNewOrderChance)) start_order(row);

  const Product& product =
      catalogue_.products[pick(product_cumulative_, random_.unit() * product_cumulative_.back())];
  const CivilDate day = order_date_.moment.date;
  const int months_since_start = (day.year - kFirstDay.year) * 12 + day.month - 1;
  // Adds 0.6 percentage points a month, reaching 1.21 in December 2024.
  const double inflation = 1.0 + 0.006 * months_since_start;
  const double noise = 0.95 + 0.10 * random_.unit();
  const std::int64_t price = std::max<std::int64_t>(
      1, std::llround(static_cast<double>(product.base_price_cents) * inflation *
                      kPriceByMonth[static_cast<size_t>(day.month - 1)] * noise));
  const double u = random_.unit();
  // Squaring favours small quantities: with a maximum of 30, u = 0.5 gives 1 + 7 = 8. The result
  // stays within 1..max_quantity.
  std::int64_t quantity =
      1 + static_cast<std::int64_t>(u * u * static_cast<double>(product.max_quantity));
  if (random_.chance(kReturnChance)) quantity = -quantity;
  const std::int64_t unit_cost = std::llround(static_cast<double>(price) * product.cost_ratio *
                                              (0.98 + 0.04 * random_.unit()));

  SalesRow r;
  r.date = order_date_;
  r.category = catalogue_.categories[static_cast<size_t>(product.category)];
  r.region = catalogue_.regions[order_region_];
  r.product = product.name;
  // Each measure is blanked on its own, and the amount uses the drawn price and quantity, so it
  // can be present where one of those is empty.
  r.price_cents = unless_empty(random_, price);
  r.quantity = unless_empty(random_, quantity);
  r.unit_cost_cents = unless_empty(random_, unit_cost);
  r.amount_cents = unless_empty(random_, price * quantity);
  r.manager = catalogue_.managers[order_manager_];
  r.order_number = order_number_;
  return r;
}

std::string format_cents(std::int64_t cents) {
  // Negating as unsigned also handles the smallest int64, and printing the sign separately keeps
  // it for amounts such as -5, where the rouble part is 0.
  const std::uint64_t magnitude =
      cents < 0 ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
  char buffer[32];
  const int n = std::snprintf(buffer, sizeof buffer, "%s%" PRIu64 ".%02" PRIu64,
                              cents < 0 ? "-" : "", magnitude / 100, magnitude % 100);
  return std::string(buffer, static_cast<size_t>(n));
}

std::string format_order_number(std::int64_t number) {
  char buffer[32];
  const int n = std::snprintf(buffer, sizeof buffer, "ORD-%06" PRId64, number);
  return std::string(buffer, static_cast<size_t>(n));
}

std::string format_sales_date(const SalesDate& date) {
  if (date.kind == DateKind::Unreadable) return std::string(date.unreadable);
  const CivilDateTime& m = date.moment;
  char buffer[48];
  const int n =
      date.kind == DateKind::DateTime
          ? std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", m.date.year,
                          m.date.month, m.date.day, m.hour, m.minute, m.second)
          : std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", m.date.year, m.date.month,
                          m.date.day);
  return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace trelmor::salesgen
