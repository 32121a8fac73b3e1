/*
 * Builds the names, prices and cost ratios of a sales data set from constant tables and a Random
 * passed by reference. make_catalogue copies the category and region names, gives each surname two
 * initials, then draws products until 300 with distinct names exist. SalesGenerator passes its own
 * random_, so an added, dropped or reordered draw here also changes the rows generated afterwards.
 * Positions matter too: Product::category indexes both kCategories and Catalogue::categories.
 */
#include <set>
#include <string>

#include "bench/sales_generator.h"

namespace trelmor::salesgen {
namespace {

// One category of the assortment: its name, the price range and largest quantity of a sale,
// and the nouns its product names start with.
struct ProductCategory {
  const char* name;
  // Prices are in whole roubles here; make_catalogue converts them to kopecks.
  std::int64_t min_price_rub;
  std::int64_t max_price_rub;
  std::int64_t max_quantity;
  // product_name picks among all six slots, so a shorter list would leave null pointers to be
  // turned into strings.
  std::array<const char*, 6> nouns;
};

// Product names of the packaged-goods categories carry a brand in quotes and a pack size
// after a comma, as in real price lists, so CSV writers must quote them.
constexpr std::array<ProductCategory, 8> kCategories = {{
    {"Электроника",
     1500,
     150000,
     2,
     {"Смартфон", "Ноутбук", "Планшет", "Наушники", "Монитор", "Умные часы"}},
    {"Бытовая техника",
     2000,
     90000,
     2,
     {"Холодильник", "Пылесос", "Микроволновка", "Чайник", "Кофемашина", "Стиральная машина"}},
    {"Одежда", 500, 15000, 5, {"Куртка", "Футболка", "Джинсы", "Свитер", "Платье", "Пальто"}},
    {"Обувь", 1200, 20000, 3, {"Кроссовки", "Ботинки", "Туфли", "Сапоги", "Сандалии", "Кеды"}},
    {"Продукты питания", 40, 2500, 30, {"Кофе", "Чай", "Шоколад", "Сыр", "Макароны", "Мёд"}},
    {"Косметика",
     150,
     6000,
     8,
     {"Крем", "Шампунь", "Парфюм", "Лосьон", "Гель для душа", "Бальзам"}},
    {"Спорт и отдых",
     400,
     60000,
     3,
     {"Велосипед", "Палатка", "Гантели", "Мяч", "Рюкзак", "Коврик для йоги"}},
    {"Товары для дома",
     150,
     25000,
     6,
     {"Сковорода", "Плед", "Лампа", "Набор посуды", "Подушка", "Полотенце"}},
}};

constexpr std::array<const char*, 12> kBrands = {"Орион", "Вектор", "Северный", "Эталон",
                                                 "Гранд", "Альфа",  "Байкал",   "Рассвет",
                                                 "Нова",  "Кедр",   "Пульсар",  "Мирра"};

// The two pack lists must keep the same length and type: product_name selects one with ?: and
// draws the index from kFoodPacks.size() for both.
constexpr std::array<const char*, 4> kFoodPacks = {"100 г", "250 г", "500 г", "1 кг"};
constexpr std::array<const char*, 4> kCosmeticPacks = {"50 мл", "100 мл", "250 мл", "500 мл"};

// SalesGenerator::start_order picks a region by its index in kRegionShare, so both arrays need the
// same order and length.
constexpr std::array<const char*, 5> kRegions = {"Москва", "Санкт-Петербург", "Урал", "Сибирь",
                                                 "Юг"};

// Each surname is used exactly once, so manager names stay distinct even when the initials repeat.
constexpr std::array<const char*, 40> kSurnames = {
    "Иванов",       "Смирнова",   "Кузнецов", "Попова",    "Васильев", "Петрова",   "Соколов",
    "Михайлова",    "Новиков",    "Федорова", "Морозов",   "Волкова",  "Алексеев",  "Лебедева",
    "Семенов",      "Егорова",    "Павлов",   "Козлова",   "Степанов", "Николаева", "Орлов",
    "Андреева",     "Макаров",    "Никитина", "Захаров",   "Зайцева",  "Соловьев",  "Борисова",
    "Яковлев",      "Григорьева", "Романов",  "Воробьева", "Сергеев",  "Кузьмина",  "Фролов",
    "Александрова", "Дмитриев",   "Королева", "Гусев",     "Киселева"};

// make_catalogue draws the index with a literal 12, which has to follow this array's length.
constexpr std::array<const char*, 12> kInitials = {"А.", "Б.", "В.", "Г.", "Д.", "Е.",
                                                   "И.", "К.", "Л.", "М.", "Н.", "О."};

// 4 and 5 are the positions of "Продукты питания" and "Косметика" in kCategories; reordering that
// table means changing them here and in product_name.
bool is_packaged(int category) { return category == 4 || category == 5; }

// Packaged goods come out like Кофе "Орион", 250 г and ignore `serial`; the others get a letter
// from A to H and the serial, like Смартфон Вектор C417.
std::string product_name(Random& random, int category, int serial) {
  const ProductCategory& spec = kCategories[static_cast<size_t>(category)];
  const std::string noun = spec.nouns[random.below(spec.nouns.size())];
  const std::string brand = kBrands[random.below(kBrands.size())];
  if (is_packaged(category))
    return noun + " \"" + brand + "\", " +
           (category == 4 ? kFoodPacks : kCosmeticPacks)[random.below(kFoodPacks.size())];
  const char letter = static_cast<char>('A' + random.below(8));
  return noun + " " + brand + " " + letter + std::to_string(serial);
}

}  // namespace

Catalogue make_catalogue(Random& random) {
  Catalogue c;
  for (const auto& spec : kCategories) c.categories.emplace_back(spec.name);
  for (const char* r : kRegions) c.regions.emplace_back(r);
  for (size_t i = 0; i < kSurnames.size(); ++i)
    c.managers.push_back(std::string(kSurnames[i]) + " " + kInitials[random.below(12)] +
                         kInitials[random.below(12)]);

  constexpr int kProducts = 300;
  std::set<std::string> taken;
  for (int i = 0; i < kProducts; ++i) {
    Product p;
    // Categories take turns, so 300 products over 8 categories give 38 to each of the first four
    // and 37 to each of the rest.
    p.category = i % static_cast<int>(kCategories.size());
    // A repeated name is drawn again. This ends because even a packaged category has 6 * 12 * 4 =
    // 288 possible names for its 37 products.
    do {
      p.name = product_name(random, p.category, 10 + static_cast<int>(random.below(990)));
    } while (!taken.insert(p.name).second);
    const ProductCategory& spec = kCategories[static_cast<size_t>(p.category)];
    // Squaring the uniform draw makes cheap products more common than dear ones.
    const double u = random.unit();
    // For electronics, u = 0.5 gives 1500 + 0.25 * 148500 = 38625 roubles; with the ending 90 that
    // is stored as 3862590 kopecks.
    const double rub = static_cast<double>(spec.min_price_rub) +
                       u * u * static_cast<double>(spec.max_price_rub - spec.min_price_rub);
    // Shop prices end in 90 or 99 kopecks, or are whole roubles.
    const std::int64_t whole_rub = static_cast<std::int64_t>(rub);
    constexpr std::array<std::int64_t, 3> kEndings = {0, 90, 99};
    p.base_price_cents = whole_rub * 100 + kEndings[random.below(kEndings.size())];
    // The unit cost is 62% to 76% of the price.
    p.cost_ratio = 0.62 + 0.14 * random.unit();
    p.max_quantity = spec.max_quantity;
    c.products.push_back(std::move(p));
  }
  return c;
}

}  // namespace trelmor::salesgen
