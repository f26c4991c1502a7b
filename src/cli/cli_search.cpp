/*
 * Collects search options one argument at a time into a SearchOptions, then runs that search on a
 * table. A missing value or unknown sort order ends in UsageError, while an argument that is no
 * search option is left to the caller.
 */
#include "cli/cli_search.h"

#include <map>

#include "cli/cli_support.h"

namespace cli {

using store::SortDir;
using store::TBase;
using store::TBaseRec;

bool TakeSearchOption(const Args& args, std::size_t& i, SearchOptions& search) {
    static const std::map<std::string, std::string TBaseRec::*> kCriteria = {{"--tel", &TBaseRec::Tel},
                                                                             {"--fio", &TBaseRec::FIO},
                                                                             {"--ul", &TBaseRec::Ul},
                                                                             {"--dom", &TBaseRec::Dom},
                                                                             {"--kv", &TBaseRec::Kv}};
    // From operandsFrom on, even "--sort" is an operand. The caller keeps i below args.size().
    if (i >= args.operandsFrom) return false;
    // Bound to the option's own element, so messages still name the option after i moves.
    const std::string& a = args[i];
    if (auto c = kCriteria.find(a); c != kCriteria.end()) {
        // The next argument is taken whatever it looks like: "--fio --ext" searches for the text
        // "--ext".
        if (++i == args.size()) throw UsageError("после " + a + " нужен текст условия");
        search.criteria.*(c->second) = ToStore(args[i], a);
    } else if (a == "--sort") {
        if (++i == args.size()) throw UsageError("после --sort нужен порядок: tel, fio или adr");
        if (args[i] == "tel")
            search.sort = store::skTel;
        else if (args[i] == "fio")
            search.sort = store::skFIO;
        else if (args[i] == "adr")
            search.sort = store::skAdr;
        else
            throw UsageError("неизвестный порядок \"" + args[i] + "\": нужен tel, fio или adr");
    } else if (a == "--ext") {
        search.ext = true;
    } else if (a == "--desc") {
        search.desc = true;
    } else {
        return false;
    }
    return true;
}

std::int32_t RunSearch(TBase& table, const SearchOptions& search) {
    const std::int32_t found = search.ext ? table.FindExt(search.criteria) : table.Find(search.criteria);
    if (search.sort) {
        // SortDir is shared state of the store, so it is set before SortFound; without a sort
        // order, desc changes nothing.
        SortDir = search.desc ? 1 : -1;
        table.SortFound(*search.sort);
    }
    return found;
}

}  // namespace cli
