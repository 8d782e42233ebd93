// Control groups, found from /proc/self/cgroup and /proc/self/mountinfo.
#include "system/cgroups.h"

#include <algorithm>
#include <cmath>

#include "numbers/whole_number.h"
#include "system/proc_text.h"

namespace {

// Where a cgroup hierarchy is mounted: the cgroup path the mount shows as its root, and
// where it shows it.
struct Mount {
  std::string_view root;
  std::string_view point;
  bool v2;
};

std::vector<Mount> cgroup_mounts(std::string_view mountinfo, std::string_view controller) {
  std::vector<Mount> mounts;
  for (const std::string_view line : lines_of(mountinfo)) {
    const auto separator = line.find(" - ");
    if (separator == std::string_view::npos) continue;
    const auto before = words_of(line.substr(0, separator));
    const auto after = words_of(line.substr(separator + 3));
    if (before.size() < 5 || after.size() < 3) continue;
    if (after[0] == "cgroup2") {
      mounts.push_back({before[3], before[4], true});
    } else if (after[0] == "cgroup" && has_item(after[2], controller)) {
      mounts.push_back({before[3], before[4], false});
    }
  }
  return mounts;
}

}  // namespace

std::optional<std::uint64_t> cgroup_value(std::string_view text) {
  text = trimmed(text);
  if (text == "max") return kUnlimited;
  return whole_number(text);
}

std::vector<CgroupFolder> cgroup_folders(std::string_view cgroup, std::string_view mountinfo,
                                         std::string_view controller) {
  const std::vector<Mount> mounts = cgroup_mounts(mountinfo, controller);
  std::vector<CgroupFolder> folders;
  for (const std::string_view line : lines_of(cgroup)) {
    // hierarchy-ID:controllers:path, with no controllers on the v2 line "0::path"
    const auto first = line.find(':');
    const auto second = line.find(':', first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) continue;
    const std::string_view controllers = line.substr(first + 1, second - first - 1);
    const bool v2 = line.substr(0, first) == "0" && controllers.empty();
    if (!v2 && !has_item(controllers, controller)) continue;
    std::string_view path = line.substr(second + 1);

    for (const Mount& mount : mounts) {
      if (mount.v2 != v2) continue;
      const std::string_view root = mount.root == "/" ? "" : mount.root;
      if (!path.starts_with(root) || (path.size() > root.size() && path[root.size()] != '/')) {
        continue;
      }
      // From the process's own cgroup up to the mount's root.
      for (std::string_view inside = path.substr(root.size());;) {
        if (inside == "/") inside = "";
        folders.push_back({std::string(mount.point) + std::string(inside), v2});
        if (inside.empty()) break;
        inside = inside.substr(0, inside.rfind('/'));
      }
    }
  }
  return folders;
}

std::uint64_t cgroup_working_set(std::uint64_t usage, std::string_view stat, bool v2) {
  const std::string_view field = v2 ? "inactive_file" : "total_inactive_file";
  for (const std::string_view line : lines_of(stat)) {
    const auto words = words_of(line);
    if (words.size() != 2 || words[0] != field) continue;
    const auto inactive = whole_number(words[1]);
    return usage - std::min(usage, inactive.value_or(0));
  }
  return usage;
}

std::optional<unsigned> cgroup_cpu_quota(const FileReader& read,
                                         const std::vector<CgroupFolder>& folders) {
  std::optional<double> least;
  for (const CgroupFolder& folder : folders) {
    std::optional<std::uint64_t> quota;
    std::optional<std::uint64_t> period;
    if (folder.v2) {
      // "max 100000", or the quota and the period in microseconds
      const auto text = read(folder.path + "/cpu.max");
      const auto words = text ? words_of(trimmed(*text)) : std::vector<std::string_view>{};
      if (words.size() == 2) {
        quota = whole_number(words[0]);
        period = whole_number(words[1]);
      }
    } else {
      const auto quota_text = read(folder.path + "/cpu.cfs_quota_us");  // -1: none
      const auto period_text = read(folder.path + "/cpu.cfs_period_us");
      if (quota_text && period_text) {
        quota = whole_number(trimmed(*quota_text));
        period = whole_number(trimmed(*period_text));
      }
    }
    if (!quota || !period || *quota == 0 || *period == 0) continue;
    const double processors = static_cast<double>(*quota) / static_cast<double>(*period);
    least = std::min(least.value_or(processors), processors);
  }
  if (!least) return std::nullopt;
  return static_cast<unsigned>(std::max(1.0, std::ceil(*least)));
}
