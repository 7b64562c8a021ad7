#!/usr/bin/perl
# Reads a dBASE table through its MDX tag with Perl XBase, an independent reader, and prints
# one line per live record in tag order: record number, the tag's key, then every field,
# separated by tabs. Exit code 3 when the XBase modules are missing.
use strict;
use warnings;

BEGIN {
    eval { require XBase; require XBase::Index; 1 } or do { print STDERR "XBase missing\n"; exit 3; };
}

my ($dbf, $mdx, $tag) = @ARGV;
my $table = XBase->new($dbf) or die XBase->errstr;
my $index = XBase::Index->new($mdx, 'tag' => $tag, 'dbf' => $table) or die XBase::Index->errstr;
$index->prepare_select or die $index->errstr;
my @names = $table->field_names;
while (my ($key, $value) = $index->fetch) {
    my ($deleted, @fields) = $table->get_record($value - 1);
    next if $deleted;
    print join("\t", $value, $key, map { defined $_ ? $_ : '' } @fields), "\n";
}
