# The korvex conversion in awk, as a reference for speed and for the output bytes.
# Usage: awk -f convert.awk INPUT INPUT > OUTPUT   (the first pass finds the header row)
BEGIN {
  FS = "\t"
  na = "n.v.t."
  customerId = "qel_ce_kassaenentree_covidscherm_klantklant"
  employeeId = "qel_ce_kassaenentree_covidscherm_medewerker"
  typeId = "qel_ce_kassaenentree_covidscherm_typescherm"
  customerFor[""] = na; employeeFor[""] = na
  customerFor[na] = na; employeeFor[na] = na
  customerFor["Koopmans (hangend)"] = "Koopmans (hangend)"; employeeFor["Koopmans (hangend)"] = na
  customerFor["Nidrac"] = "Nidrac (staand)"; employeeFor["Nidrac"] = na
  customerFor["Pan Ostem"] = na; employeeFor["Pan Ostem"] = "Pan Oston"
}

# First pass: the line after the first line whose first field is the heading.
FNR == NR {
  if (!firstData && NF > 1 && $1 == "Filiaalnaam") firstData = FNR + 1
  next
}

FNR == 1 {
  for (i = 1; i < NF; i++) {
    if (!c && $i == customerId) c = i
    if (!e && $i == employeeId) e = i
    if (!t && $i == typeId) t = i
  }
  if (!c || !e || !t) { print "column not found in line 1" > "/dev/stderr"; exit 1 }
}

{
  n = NF - 1                    # the last field is discarded
  if (n < 2) next
  if (FNR >= firstData) {
    if (c > n || e > n || t > n) { print "line " FNR ": row too short" > "/dev/stderr"; exit 1 }
    if (!($c == na && $e == na && $t != na) && ($c != "" || $e != "")) next
    type = $t
    if (type in customerFor) { $c = customerFor[type]; $e = employeeFor[type] }
    else { $c = "#####"; $e = "#####" }
  }
  line = $1
  for (i = 2; i <= n; i++) line = line "\t" $i
  printf "%s%s", (written++ ? "\n" : ""), line
}
