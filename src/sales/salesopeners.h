#pragma once

class CommandRegistry;

// Registers the openers of the sales screens with the command registry: the
// sales page's "商品销售", "销售退货" and "销售查询" and the menu items that
// run them, the customer receipt, the receivables screen ("收款分析", the
// repair page's "收款账务" and the documents' "客户账务信息"), the main
// window's "销售排行", and the analyses "销售汇总报表", "客户销售跟踪分析",
// "客户消费能力排行" and "滞销商品查询".
void registerSalesOpeners(CommandRegistry& registry);
