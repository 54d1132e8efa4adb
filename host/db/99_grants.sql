-- The application role reads and writes the host's data; the login alone reads the rights.
GRANT USAGE ON SCHEMA brexo, brexo_fis, brexo_mat, brexo_ven, pkg_brexo, pkg_erro,
    pkg_inconsistencia_contabil TO brexo_user;
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA brexo, brexo_fis, brexo_mat, brexo_ven
    TO brexo_user;
REVOKE ALL ON brexo.senha_papel, brexo.segredo_servidor FROM brexo_user;
-- Session rows are reached only through their views, which show each backend its own.
REVOKE ALL ON brexo.brexo_session_backend, brexo_fis.inconsistencia_contabilizacao_backend
    FROM brexo_user;
GRANT USAGE ON ALL SEQUENCES IN SCHEMA brexo, brexo_fis, brexo_mat, brexo_ven TO brexo_user;
GRANT SELECT ON public.dual TO brexo_user;

-- Who may see which company and window is the administrator's to say: the application
-- reads the rights and writes none, with the role or without it.
REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON brexo.usuario_empresa, brexo.direito_acesso
    FROM brexo_user;
-- The login may look names up in the schemas (a tool tells it what it may not do by name);
-- the rights are the only rows it reads.
GRANT USAGE ON SCHEMA brexo, brexo_fis TO brexo_app;
GRANT SELECT ON brexo.usuario_empresa, brexo.direito_acesso TO brexo_app;

-- The role's grants are open to any backend of a member that types SET ROLE; the rows are
-- not. Every table of the host's data shows and takes rows only in a backend that proved
-- the role's password (the owner and superusers are not subject to this). The check is a
-- subquery so that it runs once per statement, not once per row.
DO $$
DECLARE
    t record;
BEGIN
    FOR t IN SELECT schemaname, tablename FROM pg_tables
              WHERE schemaname IN ('brexo_fis', 'brexo_mat', 'brexo_ven')
    LOOP
        EXECUTE format('ALTER TABLE %I.%I ENABLE ROW LEVEL SECURITY', t.schemaname, t.tablename);
        EXECUTE format('CREATE POLICY papel_provado ON %I.%I USING ((SELECT brexo.papel_provado())) '
                       'WITH CHECK ((SELECT brexo.papel_provado()))', t.schemaname, t.tablename);
    END LOOP;
END
$$;
-- Under row-level security a condition finds its rows through an index only when its
-- operators are leakproof. The keys here are numeric, and the server does not mark
-- numeric comparisons so, although they raise no error and tell nothing but their result:
-- without this every lookup by company or document would read the whole table.
ALTER FUNCTION pg_catalog.numeric_eq(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_ne(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_lt(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_le(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_gt(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_ge(numeric, numeric) LEAKPROOF;
ALTER FUNCTION pg_catalog.numeric_cmp(numeric, numeric) LEAKPROOF;
