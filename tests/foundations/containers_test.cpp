// List ids, order, reuse and growth, walks over a changing list; Color and its constants.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "Kest/Color.h"
#include "Kest/Containers.h"
#include "support/sanitizers.h"

namespace {

template <class T>
std::vector<T> Items(const List<T>& list) {
  std::vector<T> items;
  for (auto it = list.begin(); it != list.end(); ++it) items.push_back(*it);
  return items;
}

TEST(List, IdsOrderAndReuse) {
  List<char> list;
  EXPECT_EQ(list.begin(), list.end());
  EXPECT_EQ(ListId(list.last_iterator()), ListId(0));
  EXPECT_EQ(ListId(list.push_back('a')), ListId(1));
  EXPECT_EQ(ListId(list.push_back('b')), ListId(2));
  EXPECT_EQ(ListId(list.push_back('c')), ListId(3));
  auto next = list.erase(ListId(2));
  EXPECT_EQ(*next, 'c');
  EXPECT_EQ(ListId(list.push_back('d')), ListId(2));  // the erased node comes back
  EXPECT_EQ(Items(list), (std::vector<char>{'a', 'c', 'd'}));
  EXPECT_EQ(*list.last_iterator(), 'd');
  *list.last_iterator() = 'D';
  EXPECT_EQ(list[ListId(2)], 'D');
  list[ListId(2)] = 'd';
  EXPECT_EQ(list.size(), 3);

  list.erase(ListId(1));  // x, then y: y's id is handed out first
  list.erase(ListId(3));
  EXPECT_EQ(ListId(list.push_back('e')), ListId(3));
  EXPECT_EQ(ListId(list.push_back('f')), ListId(1));
}

TEST(List, InsertAtBeginAndOnEmptyList) {
  List<int> list;
  list.insert(ListId(list.begin()), 5);  // empty: begin is end
  EXPECT_EQ(Items(list), std::vector<int>{5});
  list.push_back(6);
  list.insert(ListId(list.begin()), 4);
  EXPECT_EQ(Items(list), (std::vector<int>{4, 5, 6}));
  auto it = list.begin();
  ++it;
  list.insert(ListId(it), 9);  // before the second element
  EXPECT_EQ(Items(list), (std::vector<int>{4, 9, 5, 6}));
}

// Ids and iterators handed out before growth (10, then 20 nodes, ...) still address
// their elements; strings check that values really move rather than being copied
// as bytes.
TEST(List, IdsSurviveGrowth) {
  List<std::string> list;
  std::vector<ListId> ids;
  auto first = list.push_back("element 0 with a long text beyond small strings");
  for (int i = 1; i < 45; i++) ids.push_back(list.push_back("e" + std::to_string(i)));
  EXPECT_EQ(*first, "element 0 with a long text beyond small strings");
  for (int i = 1; i < 45; i++) EXPECT_EQ(list[ids[i - 1]], "e" + std::to_string(i));
  EXPECT_EQ(ListId(ids.back()), ListId(45));
  EXPECT_EQ(list.size(), 45);
}

// An element handed back to its own list just as the list grows (at 10, 20 and 40
// elements): the copy is taken before the nodes move.
TEST(List, TakesACopyOfItsOwnElementWhileGrowing) {
  List<std::string> list;
  const std::string text = "the first element, with a text beyond small strings";
  ListId first = list.push_back(text);
  for (int size = 1; size < 50; size++) {
    ListId copy = list.push_back(list[first]);
    ASSERT_EQ(list[copy], text) << "at size " << size;
    ListId before = list.insert(first, list[copy]);
    ASSERT_EQ(list[before], text) << "at size " << size + 1;
  }
  EXPECT_EQ(list[first], text);
}

rlim_t addressSpaceInUse() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmSize:", 0) == 0) return rlim_t(std::stoll(line.substr(7))) * 1024;
  return 0;
}

// Out of memory while growing is std::bad_alloc, as with new, and the list stays whole.
TEST(List, GrowthWithoutMemoryThrowsBadAllocAndKeepsTheList) {
#ifdef QUARN_TEST_SANITIZED
  GTEST_SKIP() << "no address-space limit under sanitizers";
#endif
  rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
  rlim_t in_use = addressSpaceInUse();
  ASSERT_GT(in_use, 0u);
  rlimit tight = old;
  tight.rlim_cur = in_use + (rlim_t(16) << 20);
  List<int> list;
  int pushed = 0;
  bool thrown = false;
  ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
  try {
    for (; pushed < (8 << 20); pushed++) list.push_back(pushed);
  } catch (const std::bad_alloc&) {
    thrown = true;
  }
  ASSERT_EQ(setrlimit(RLIMIT_AS, &old), 0);
  EXPECT_TRUE(thrown) << pushed;
  ASSERT_EQ(list.size(), pushed);
  int expected = 0;
  for (int value : list) ASSERT_EQ(value, expected++);
  list.push_back(pushed);
  EXPECT_EQ(*list.last_iterator(), pushed);
}

TEST(List, EraseWhileIteratingAndClear) {
  List<int> list;
  for (int i = 0; i < 30; i++) list.push_back(i);
  for (auto it = list.begin(); it != list.end();) {
    if (*it % 3 == 0)
      it = list.erase(ListId(it));
    else
      ++it;
  }
  EXPECT_EQ(list.size(), 20);
  int expect_sum = 0;
  for (int i = 0; i < 30; i++) expect_sum += i % 3 ? i : 0;
  int sum = 0;
  for (int v : list) sum += v;
  EXPECT_EQ(sum, expect_sum);
  list.clear();
  EXPECT_EQ(list.size(), 0);
  EXPECT_EQ(list.begin(), list.end());
  EXPECT_EQ(ListId(list.push_back(1)), ListId(1));
}

// The list a, b, c, d, e, walked while its elements change, as the callers' own
// handlers change the lists they walk: each walk notes what it visits.
struct WalkScene {
  WalkScene() {
    for (char c : std::string("abcde")) ids[c] = list.push_back(c);
  }
  // Once it has visited `at`, meddles.
  void Walk(char at, const std::function<void()>& meddle) {
    for (List<char>::Walk walk(list); ListId id = walk.Next();) {
      char value = list[id];
      log += value;
      if (value == at && meddle) meddle();
    }
  }
  // A walk nested in the current one, in brackets.
  void WalkInside(char at, const std::function<void()>& meddle) {
    log += "(";
    Walk(at, meddle);
    log += ")";
  }
  std::string Contents() const {
    std::vector<char> items = Items(list);
    return std::string(items.begin(), items.end());
  }

  List<char> list;
  std::map<char, ListId> ids;
  std::string log;
};

// What a walk visits when the list changes under it at b: the elements present at its
// start but those erased before their turn, and those inserted between two elements
// still to come. A later walk sees the whole list.
TEST(ListWalk, VisitsWhatIsThereWhenItsTurnComes) {
  struct Case {
    const char* what;
    std::function<void(WalkScene&)> meddle;
    const char *visited, *contents;
  } cases[] = {
      {"erases the current", [](WalkScene& s) { s.list.erase(s.ids['b']); }, "abcde", "acde"},
      {"erases the next", [](WalkScene& s) { s.list.erase(s.ids['c']); }, "abde", "abde"},
      {"erases the last", [](WalkScene& s) { s.list.erase(s.ids['e']); }, "abcd", "abcd"},
      {"erases a visited one", [](WalkScene& s) { s.list.erase(s.ids['a']); }, "abcde", "bcde"},
      {"erases them all",
       [](WalkScene& s) {
         for (char c : std::string("abcde")) s.list.erase(s.ids[c]);
       },
       "ab", ""},
      {"erases the next and the last, then appends into their nodes",
       [](WalkScene& s) {
         s.list.erase(s.ids['c']);
         s.list.erase(s.ids['e']);
         s.list.push_back('f');
         s.list.push_back('g');
       },
       "abd", "abdfg"},
      {"appends", [](WalkScene& s) { s.list.push_back('f'); }, "abcde", "abcdef"},
      {"appends until the list grows",
       [](WalkScene& s) {
         for (char c = 'f'; c <= 'z'; c++) s.list.push_back(c);
       },
       "abcde", "abcdefghijklmnopqrstuvwxyz"},
      {"appends, then erases the last",
       [](WalkScene& s) {
         s.list.push_back('f');
         s.list.erase(s.ids['e']);
       },
       "abcd", "abcdf"},
      {"appends, then erases every element still to come",
       [](WalkScene& s) {
         s.list.push_back('f');
         for (char c : std::string("cde")) s.list.erase(s.ids[c]);
       },
       "ab", "abf"},
      {"inserts in the middle", [](WalkScene& s) { s.list.insert(s.ids['d'], 'f'); }, "abcfde",
       "abcfde"},
      {"inserts before the last", [](WalkScene& s) { s.list.insert(s.ids['e'], 'f'); }, "abcdfe",
       "abcdfe"},
      {"inserts before the next", [](WalkScene& s) { s.list.insert(s.ids['c'], 'f'); }, "abcde",
       "abfcde"},
      {"inserts first", [](WalkScene& s) { s.list.insert(s.ids['a'], 'f'); }, "abcde", "fabcde"},
      {"walks inside, and that walk erases its current, the outer's next",
       [](WalkScene& s) { s.WalkInside('c', [&s] { s.list.erase(s.ids['c']); }); }, "ab(abcde)de",
       "abde"},
      {"walks inside, and that walk erases the last of both",
       [](WalkScene& s) { s.WalkInside('a', [&s] { s.list.erase(s.ids['e']); }); }, "ab(abcd)cd",
       "abcd"},
      {"walks inside, and that walk appends",
       [](WalkScene& s) { s.WalkInside('e', [&s] { s.list.push_back('f'); }); }, "ab(abcde)cde",
       "abcdef"},
      {"clears and appends",
       [](WalkScene& s) {
         s.list.clear();
         s.list.push_back('x');
         s.list.push_back('y');
       },
       "ab", "xy"},
      {"walks inside, and that walk clears",
       [](WalkScene& s) { s.WalkInside('a', [&s] { s.list.clear(); }); }, "ab(a)", ""},
  };
  for (const Case& c : cases) {
    WalkScene scene;
    scene.Walk('b', [&] { c.meddle(scene); });
    EXPECT_EQ(scene.log, c.visited) << "at b the walk " << c.what;
    EXPECT_EQ(scene.Contents(), c.contents) << c.what;
    scene.log.clear();
    scene.Walk(0, nullptr);
    EXPECT_EQ(scene.log, c.contents) << "a later walk, after one that " << c.what;
  }
}

TEST(ListId, ConvertsAndCompares) {
  ListId id(7);
  EXPECT_EQ(int(id), 7);
  EXPECT_TRUE(id == ListId(7));
  EXPECT_TRUE(id != ListId(8));
  EXPECT_TRUE(id == 7);
}

TEST(Color, ComponentsAndConstants) {
  Color c(0.1f, 0.2f, 0.3f, 0.4f);
  c[2] = 0.5f;
  const Color& k = c;
  EXPECT_FLOAT_EQ(k[0], 0.1f);
  EXPECT_FLOAT_EQ(k[2], 0.5f);
  EXPECT_EQ(c.GetData()[3], 0.4f);
  const struct {
    Color color;
    float r, g, b;
  } constants[] = {{kWhite, 1, 1, 1}, {kBlack, 0, 0, 0},  {kRed, 1, 0, 0},     {kGreen, 0, 1, 0},
                   {kBlue, 0, 0, 1},  {kYellow, 1, 1, 0}, {kMagenta, 1, 0, 1}, {kCyan, 0, 1, 1}};
  for (const auto& k : constants) {
    EXPECT_EQ(k.color.r, k.r);
    EXPECT_EQ(k.color.g, k.g);
    EXPECT_EQ(k.color.b, k.b);
    EXPECT_EQ(k.color.a, 1.0f);
  }
  Color copy = kMagenta;
  copy = kCyan;
  EXPECT_EQ(copy.r, 0.0f);
  EXPECT_EQ(kUnitY.y, 1.0f);
}

}  // namespace
